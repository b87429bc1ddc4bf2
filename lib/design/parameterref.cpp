/*
 * Turns a text such as "Fold:f" into an element position and a parameter name, and back, and finds
 * the number that pair stands for in a setup or a beam path. Lookups by text work on a copy of the
 * setup whose unnamed elements have been given names, so the caller's setup stays as it was. A
 * refusal leaves its reason in the optional message, while a lookup of a value answers null.
 */
#include "lib/design/parameterref.h"

#include <memory>

#include "lib/optics/elementcatalogue.h"

namespace {

// A plain non-negative decimal integer, nothing else: "2" names a position,
// "+2", " 2", "2.0" and "0x2" do not.
std::optional<std::size_t> position(const std::string& text)
{
    // Eighteen digits stay below 10^18, which a 64-bit size_t holds, so the multiplication below
    // cannot wrap.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::size_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

} // namespace

std::optional<std::size_t> ParameterRef::elementOf(const Setup& setup, const std::string& text,
                                                 std::string* message)
{
    Setup named = setup;
    named.nameUnnamed();
    // Names are tried before positions: an element named "2" is found by "2" even when another
    // element stands at position 2.
    for (std::size_t i = 0; i < named.elements.size(); ++i)
        if (named.elements[i].name == text)
            return i;
    const std::optional<std::size_t> at = position(text);
    std::string why;
    const std::size_t count = named.elements.size();
    if (!at)
        why = "no element named '" + text + "'; " + named.elementNames();
    else if (*at >= count)
        why = "no element at position " + text
              + (count == 0 ? std::string(": the design has no elements")
                            : ": the positions are 0 to " + std::to_string(count - 1));
    else
        return at;
    if (message)
        *message = why;
    return std::nullopt;
}

std::optional<ParameterRef> ParameterRef::resolve(const Setup& setup, const std::string& text,
                                                  std::string* message)
{
    auto refuse = [message](std::string why) -> std::optional<ParameterRef> {
        if (message)
            *message = std::move(why);
        return std::nullopt;
    };
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return refuse("'" + text + "' names no parameter: write ELEMENT:PARAM, as in 'Fold:f' or '2:d'");
    const std::string elementText = text.substr(0, colon);
    const std::string parameterText = text.substr(colon + 1);

    Setup named = setup;
    named.nameUnnamed();
    ParameterRef ref;
    // elementOf() has already written its own reason into message when it fails, so the return
    // below adds nothing. Naming the elements a second time there changes nothing, since none is
    // unnamed any more.
    const std::optional<std::size_t> at = elementOf(named, elementText, message);
    if (!at)
        return std::nullopt;
    ref.element = *at;

    const Setup::Element& e = named.elements[ref.element];
    // The kind decides which parameters exist; a design read from a file
    // lists every one of them, but a setup built in code may not.
    std::unique_ptr<MatrixGenerator> made = ElementCatalogue::create(e.kind);
    // A kind that cannot be built has no parameters to ask for, so it is refused like an unknown
    // name.
    if (!made || !made->getParameter(parameterText))
        return refuse(named.elementLabel(ref.element) + " has no parameter '" + parameterText
                      + "'; " + Setup::parametersOf(e.kind));
    ref.parameter = parameterText;
    return ref;
}

std::string ParameterRef::text(const Setup& setup) const
{
    if (element >= setup.elements.size())
        return std::to_string(element) + ":" + parameter;
    Setup named = setup;
    named.nameUnnamed();
    return named.elements[element].name + ":" + parameter;
}

double* ParameterRef::in(BeamPath& path) const
{
    // The range is checked at full width, before the position is narrowed to unsigned int for
    // getElement().
    if (element >= static_cast<std::size_t>(path.getElements()))
        return nullptr;
    MatrixGenerator* e = path.getElement(static_cast<unsigned int>(element));
    return e ? e->getParameter(parameter) : nullptr;
}

double* ParameterRef::in(Setup& setup) const
{
    if (element >= setup.elements.size())
        return nullptr;
    for (Setup::Parameter& p : setup.elements[element].parameters)
        if (p.name == parameter)
            return &p.value;
    return nullptr;
}

const double* ParameterRef::in(const Setup& setup) const
{
    // The cast only borrows the search of the other overload, which writes nothing; the result
    // becomes a pointer to const again on return.
    return in(const_cast<Setup&>(setup));
}
