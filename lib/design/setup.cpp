/*
 * Converts between a live beam path and a plain setup, compares setups bit for bit, and words the
 * labels and lists that error messages use. Names for unnamed elements come from one helper, which
 * building a path, filling in names and listing them share, so they agree on what an element is
 * called. Parameters are copied by index when a path is read and set by name when one is built.
 */
#include "lib/design/setup.h"

#include <cstring>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "lib/optics/elementcatalogue.h"
#include "lib/io/workcount.h"

namespace {

// Under == a not-a-number differs from itself, so a snapshot holding one would look changed even
// when compared with its own copy.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const Setup::Parameter& a, const Setup::Parameter& b)
{
    return a.name == b.name && sameBits(a.value, b.value);
}

bool same(const Setup::Element& a, const Setup::Element& b)
{
    // The lengths are compared first because the loop below indexes both lists with one counter.
    if (a.kind != b.kind || a.name != b.name || a.parameters.size() != b.parameters.size())
        return false;
    for (std::size_t k = 0; k < a.parameters.size(); ++k)
        if (!same(a.parameters[k], b.parameters[k]))
            return false;
    return true;
}

bool same(const Setup::Beam& a, const Setup::Beam& b)
{
    return sameBits(a.w, b.w) && sameBits(a.R, b.R) && sameBits(a.m2, b.m2);
}

bool same(const Setup::InitialBeam& a, const Setup::InitialBeam& b)
{
    return same(a.x, b.x) && same(a.y, b.y);
}

bool same(const Setup::Axis& a, const Setup::Axis& b)
{
    return a.element == b.element && a.parameter == b.parameter && sameBits(a.width, b.width);
}

bool same(const Setup::Diagram& a, const Setup::Diagram& b)
{
    return same(a.x, b.x) && same(a.y, b.y);
}

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b)
{
    // The values are read only when both sides hold one; two empty optionals are equal.
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Parameters are counted by asking for them in turn: the element interface
// answers null past the last one.
int parameterCount(MatrixGenerator& e)
{
    int n = 0;
    while (e.getParameter(n))
        ++n;
    return n;
}

// The names the window gives to the unnamed elements: each its kind's
// display name and the lowest number that no element of the list carries,
// named or numbered before it. Taking the explicit names of later elements
// into account keeps a file that names "Lens1" further down from clashing
// with a "Lens" left unnamed above it.
//
// Names are only ever added to 'taken', so the lowest free number of a kind
// never falls: each kind's search goes on where its last one stopped. Starting
// every search at 1 made a file of many unnamed elements of one kind take
// time quadratic in their count (minutes for 100 000).
std::vector<std::string> namesOf(const std::vector<Setup::Element>& elements)
{
    std::vector<std::string> names;
    names.reserve(elements.size());
    std::unordered_set<std::string> taken;
    // Explicit names are collected in a pass of their own before any number is handed out, so the
    // order of the elements cannot cause a clash.
    for (const Setup::Element& e : elements)
        if (!e.name.empty())
            taken.insert(e.name);
    std::unordered_map<int, unsigned long> nextNumber;  // by kind
    for (const Setup::Element& e : elements) {
        if (!e.name.empty()) {
            names.push_back(e.name);
            continue;
        }
        const std::string base = ElementCatalogue::displayName(e.kind);
        // emplace() leaves an existing entry alone, so a kind starts at 1 once and then continues.
        // The reference lets the search below advance the stored number directly.
        unsigned long& n = nextNumber.emplace(static_cast<int>(e.kind), 1ul).first->second;
        for (;; ++n) {
            std::string candidate = base + std::to_string(n);
            // The insertion both tests and reserves the name. With an unnamed lens, one named
            // "Lens1" and another unnamed lens, the first finds 1 taken and gets "Lens2", and the
            // last goes on at 3 and gets "Lens3".
            if (taken.insert(candidate).second) {
                names.push_back(std::move(candidate));
                // The break skips the loop's own increment, so the number just used is passed
                // here.
                ++n;
                break;
            }
        }
    }
    return names;
}

} // namespace

Setup Setup::fromPath(const BeamPath& path)
{
    WorkCount::add(WorkCount::snapshot);
    Setup s;
    s.configuration = path.getConfiguration();
    const int count = path.getElements();
    s.elements.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        MatrixGenerator& source = *path.getElement(static_cast<unsigned int>(i));
        Element& e = s.elements[static_cast<std::size_t>(i)];
        e.kind = source.getType();
        e.name = source.getName();
        // The count fixes the size of the list, and the loop below then reads name and value by
        // the same index, which keeps the element's own order.
        const int n = parameterCount(source);
        e.parameters.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            Parameter& p = e.parameters[static_cast<std::size_t>(k)];
            p.name = source.getParameterName(k);
            p.value = *source.getParameter(k);
        }
    }
    return s;
}

std::unique_ptr<BeamPath> Setup::toPath(std::string* message) const
{
    auto refuse = [message](std::string why) -> std::unique_ptr<BeamPath> {
        if (message)
            *message = std::move(why);
        return nullptr;
    };
    // One name per element, at the same index, with explicit names unchanged. The setup itself is
    // const and keeps its empty names.
    const std::vector<std::string> names = namesOf(elements);
    std::unordered_set<std::string> seen;
    std::unique_ptr<BeamPath> path(new BeamPath());
    path->setConfiguration(configuration);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        std::unique_ptr<MatrixGenerator> made = ElementCatalogue::create(e.kind);
        // A null from create() can mean two things. Asking the catalogue whether it lists the kind
        // separates a value that is no kind from a listed kind that cannot be built.
        if (!ElementCatalogue::contains(e.kind))
            return refuse(elementLabel(i) + ": there is no kind "
                          + std::to_string(static_cast<int>(e.kind)));
        if (!made)
            return refuse(elementLabel(i) + ": a " + ElementCatalogue::displayName(e.kind)
                          + " cannot be built");
        // Generated names avoid those already taken, so only an explicit name given twice ends
        // here.
        if (!seen.insert(names[i]).second)
            return refuse(elementLabel(i) + ": the name \"" + names[i]
                          + "\" is already used by another element");
        // Parameters the setup does not list keep the values the new element was created with. The
        // order of the list does not matter, since each target is looked up by name.
        for (const Parameter& p : e.parameters) {
            double* target = made->getParameter(p.name);
            if (!target)
                return refuse(elementLabel(i) + ": unknown parameter \"" + p.name + "\"; "
                              + parametersOf(e.kind));
            *target = p.value;
        }
        made->setName(names[i]);
        // The path takes ownership of the finished element. On a refusal before the end, the
        // unique pointers release the half-built path and the current element.
        path->append(std::move(made));
    }
    return path;
}

void Setup::nameUnnamed()
{
    const std::vector<std::string> names = namesOf(elements);
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].name.empty())
            elements[i].name = names[i];
}

std::string Setup::elementLabel(std::size_t i) const
{
    // A position past the end still gives a usable label, just without a name.
    std::string label = "element " + std::to_string(i);
    if (i < elements.size() && !elements[i].name.empty())
        label += " (" + elements[i].name + ")";
    return label;
}

std::string Setup::elementNames() const
{
    if (elements.empty())
        return "the design has no elements";
    const std::vector<std::string> names = namesOf(elements);
    std::string list = "the elements are ";
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "'" : ", '") + names[i] + "'";
    return list;
}

std::string Setup::parametersOf(MatrixGenerator::type kind)
{
    const std::string name = ElementCatalogue::displayName(kind);
    std::unique_ptr<MatrixGenerator> e = ElementCatalogue::create(kind);
    // A kind that cannot be built counts as having no parameters, so the pointer is used further
    // down only when it is not null.
    const int n = e ? parameterCount(*e) : 0;
    if (n == 0)
        return "a " + name + " has no parameters";
    std::string list = "a " + name + " has ";
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            list += ", ";
        list += e->getParameterName(k);
    }
    return list;
}

bool Setup::sameElement(const Element& a, const Element& b)
{
    return same(a, b);
}

bool Setup::operator==(const Setup& other) const
{
    // The element counts are compared here so that the loop below stays within both lists.
    if (description != other.description || configuration != other.configuration
        || !sameBits(wavelength, other.wavelength) || !same(initialBeam, other.initialBeam)
        || !same(diagram, other.diagram) || elements.size() != other.elements.size())
        return false;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!same(elements[i], other.elements[i]))
            return false;
    return true;
}
