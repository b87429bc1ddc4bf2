/*
 * Works out what a change does to a Setup, and which changes lead from one Setup to another. A
 * command holds one alternative of a variant, and labelling and applying it both visit that
 * variant. Applying checks first and writes afterwards, or works on a copy that replaces the
 * design at the end, so a refusal leaves the caller's design as it was. Going the other way, two
 * designs are compared to guess a list of commands; the list is then run on a copy of the first,
 * and counts only if the result equals the second.
 */
#include "lib/design/designcommand.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "lib/optics/elementcatalogue.h"
#include "lib/io/numbertext.h"
#include "lib/design/parameterref.h"

namespace {

// Returns false in every case, so a check can store its reason and leave with a single return
// statement. A null 'message' drops the reason.
bool refuse(std::string* message, std::string why)
{
    if (message)
        *message = std::move(why);
    return false;
}

// Reads the name from a copy after nameUnnamed, so the caller's design stays untouched while an
// unnamed element still has something to be called by. A position past the end gives an empty
// string: label() may be asked about a command that applyTo has yet to refuse.
std::string nameOf(const Setup& setup, std::size_t i)
{
    Setup named = setup;
    named.nameUnnamed();
    return i < named.elements.size() ? named.elements[i].name : std::string();
}

// With 3 elements, positions 0 to 2 pass, and 3 passes only with 'endAllowed', which insertion
// uses to append.
bool inRange(const Setup& setup, std::size_t position, std::string* message, bool endAllowed = false)
{
    const std::size_t count = setup.elements.size();
    if (position < count || (endAllowed && position == count))
        return true;
    // The empty design has its own wording because count - 1 is unsigned and would wrap round to a
    // huge number.
    return refuse(message, "no element at position " + std::to_string(position)
                               + (count == 0 ? std::string(": the design has no elements")
                                             : ": the positions are 0 to " + std::to_string(count - 1)));
}

// Compares against the names after nameUnnamed, so a name that an unnamed element would be given
// counts as taken too. 'except' is the position of the element that is to bear the name, which
// lets an element be renamed to the name it already has.
bool nameFree(const Setup& setup, const std::string& name, std::size_t except, std::string* message)
{
    if (name.empty())
        return refuse(message, "an element needs a name");
    Setup named = setup;
    named.nameUnnamed();
    for (std::size_t i = 0; i < named.elements.size(); ++i)
        if (i != except && named.elements[i].name == name)
            return refuse(message, "the name \"" + name + "\" is already used by "
                                       + named.elementLabel(i));
    return true;
}

} // namespace

DesignCommand::DesignCommand(Change change) : what(std::move(change)) {}

std::optional<DesignCommand> DesignCommand::parseSet(const Setup& setup, const std::string& text,
                                                     std::string* message)
{
    // Values never hold '=', element names may.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos) {
        refuse(message, "'" + text + "' is not ELEMENT:PARAM=VALUE");
        return std::nullopt;
    }
    // For "Gap:d=12.5" this resolves "Gap:d" against the design and leaves "12.5" as the value.
    // The resolver writes its own reason into 'message'.
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, text.substr(0, equals), message);
    if (!ref)
        return std::nullopt;
    const std::string valueText = text.substr(equals + 1);
    double value = 0.0;
    if (!numbertext::parseWholeNumber(valueText, value)) {
        refuse(message, "'" + valueText + "' is not a number");
        return std::nullopt;
    }
    // The command keeps the position found here and not the element's name, so it should be
    // applied to a design whose elements still stand in the same order.
    return DesignCommand(SetParameter{ref->element, ref->parameter, value});
}

// 'before' has to be the design as it is ahead of the change, since the position in the command is
// looked up in it. A batch falls through to the last branch and brings its own label.
std::string DesignCommand::label(const Setup& before) const
{
    return std::visit(
        [&](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, SetParameter>)
                return "Edit " + c.parameter + " of " + nameOf(before, c.element);
            else if constexpr (std::is_same_v<T, InsertElement>)
                return "Add Element";
            else if constexpr (std::is_same_v<T, RemoveElement>)
                return "Remove Element";
            else if constexpr (std::is_same_v<T, MoveElement>)
                return c.to < c.from ? "Move Element Up" : "Move Element Down";
            else if constexpr (std::is_same_v<T, RenameElement>)
                return "Rename Element";
            else if constexpr (std::is_same_v<T, SetWavelength>)
                return "Edit Wavelength";
            else if constexpr (std::is_same_v<T, SetConfiguration>)
                return "Change Configuration";
            else if constexpr (std::is_same_v<T, SetInitialBeam>)
                return "Edit Initial Beam";
            else if constexpr (std::is_same_v<T, SetDescription>)
                return "Edit Description";
            else if constexpr (std::is_same_v<T, SetDiagram>)
                return "Change Diagram Range";
            else
                return c.label;
        },
        what);
}

// The branch is chosen at compile time for the alternative held. True means the command was
// accepted, even if it set a value that was already there.
bool DesignCommand::applyTo(Setup& setup, std::string* message) const
{
    return std::visit(
        [&](const auto& c) -> bool {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, SetParameter>) {
                if (!inRange(setup, c.element, message))
                    return false;
                Setup::Element& e = setup.elements[c.element];
                // The kind decides which parameters exist; a setup built in
                // code may not list every one of them yet.
                std::unique_ptr<MatrixGenerator> made = ElementCatalogue::create(e.kind);
                // The parameter is looked up on a freshly made element of that kind, not in the
                // stored list, so one that the kind has but the list lacks is still accepted and
                // is appended below.
                if (!made || !made->getParameter(c.parameter))
                    return refuse(message, setup.elementLabel(c.element) + " has no parameter '"
                                               + c.parameter + "'; " + Setup::parametersOf(e.kind));
                for (Setup::Parameter& p : e.parameters)
                    if (p.name == c.parameter) {
                        p.value = c.value;
                        return true;
                    }
                e.parameters.push_back({c.parameter, c.value});
                return true;
            } else if constexpr (std::is_same_v<T, InsertElement>) {
                if (!inRange(setup, c.position, message, true))
                    return false;
                if (!ElementCatalogue::create(c.element.kind))
                    return refuse(message, "a " + ElementCatalogue::displayName(c.element.kind)
                                               + " cannot be built");
                // The name check and the trial build need the new element in its place among the
                // others, so both run on a copy and a refusal simply drops it.
                Setup after = setup;
                after.elements.insert(after.elements.begin() + static_cast<std::ptrdiff_t>(c.position),
                                      c.element);
                // The new element already stands in 'after', so its own position is left out of
                // the search; otherwise it would collide with itself.
                if (!c.element.name.empty() && !nameFree(after, c.element.name, c.position, message))
                    return false;
                // Only the new element has its name written down. Others without a name stay
                // unnamed in the design.
                if (c.element.name.empty())
                    after.elements[c.position].name = nameOf(after, c.position);
                // Every parameter must be one the kind has.
                std::string why;
                // Built only as a test: the path is thrown away, and a failure passes its reason
                // on as the refusal.
                if (!after.toPath(&why))
                    return refuse(message, why);
                setup = std::move(after);
                return true;
            } else if constexpr (std::is_same_v<T, RemoveElement>) {
                if (!inRange(setup, c.position, message))
                    return false;
                setup.elements.erase(setup.elements.begin() + static_cast<std::ptrdiff_t>(c.position));
                return true;
            } else if constexpr (std::is_same_v<T, MoveElement>) {
                if (!inRange(setup, c.from, message) || !inRange(setup, c.to, message))
                    return false;
                // No index needs adjusting after the erase. Moving 0 to 2 in A B C D leaves B C D,
                // and inserting at 2 gives B C A D, with A at position 2. When 'to' is the last
                // position, the insert lands at the end of the shortened list.
                Setup::Element moved = std::move(setup.elements[c.from]);
                setup.elements.erase(setup.elements.begin() + static_cast<std::ptrdiff_t>(c.from));
                setup.elements.insert(setup.elements.begin() + static_cast<std::ptrdiff_t>(c.to),
                                      std::move(moved));
                return true;
            } else if constexpr (std::is_same_v<T, RenameElement>) {
                if (!inRange(setup, c.position, message) || !nameFree(setup, c.name, c.position, message))
                    return false;
                // A diagram axis names its element: it follows the rename.
                const std::string old = nameOf(setup, c.position);
                // The old name must be read before the element is renamed, or the axes could no
                // longer be matched to it. Both axes may name the same element, so both are looked
                // at.
                if (setup.diagram)
                    for (Setup::Axis* axis : {&setup.diagram->x, &setup.diagram->y})
                        if (axis->element == old)
                            axis->element = c.name;
                setup.elements[c.position].name = c.name;
                return true;
            } else if constexpr (std::is_same_v<T, SetWavelength>) {
                setup.wavelength = c.micrometres;
                return true;
            } else if constexpr (std::is_same_v<T, SetConfiguration>) {
                // An enum variable can hold a number outside its enumerators, for instance after a
                // cast from an integer, so the value is compared with each of the three.
                if (c.configuration != BeamPath::open && c.configuration != BeamPath::cavity
                    && c.configuration != BeamPath::ring)
                    return refuse(message, "there is no configuration "
                                               + std::to_string(static_cast<int>(c.configuration)));
                setup.configuration = c.configuration;
                return true;
            } else if constexpr (std::is_same_v<T, SetInitialBeam>) {
                setup.initialBeam = c.beam;
                return true;
            } else if constexpr (std::is_same_v<T, SetDescription>) {
                setup.description = c.text;
                return true;
            } else if constexpr (std::is_same_v<T, SetDiagram>) {
                setup.diagram = c.diagram;
                return true;
            } else {
                // All or none: the batch works on a copy.
                Setup after = setup;
                // Each command sees the design as the ones before it left it, so positions later
                // in the batch must allow for earlier insertions and removals. The reason given is
                // that of the command that was refused. A batch inside a batch works the same way
                // by recursion.
                for (const DesignCommand& command : c.commands)
                    if (!command.applyTo(after, message))
                        return false;
                setup = std::move(after);
                return true;
            }
        },
        what);
}

namespace {

using Elements = std::vector<Setup::Element>;

// The caller must make sure that both ranges lie inside their lists. A count of 0 is true, which
// is what lets a change at the very end of a list match.
bool sameRange(const Elements& a, std::size_t fromA, const Elements& b, std::size_t fromB,
               std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        if (!Setup::sameElement(a[fromA + k], b[fromB + k]))
            return false;
    return true;
}

// Compares bits, because == would call 0.0 and -0.0 equal and a not-a-number different from
// itself. The first would lose a change, the second would report one that never happened.
bool sameValue(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The commands that turn the elements 'a' into 'b' as a user would have
// given them: one element added, removed or moved; or, position by
// position, values set and names given, and an element of another kind
// taken out and put in where it stands. Nothing when 'b' differs from 'a'
// in any other way.
std::vector<DesignCommand> elementChanges(const Elements& a, const Elements& b)
{
    std::vector<DesignCommand> out;
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && Setup::sameElement(a[first], b[first]))
        ++first;
    if (first == a.size() && first == b.size())
        return out;
    // From A B to A X B, 'first' is 1 and the rest of the old list, B, must equal the new list
    // from position 2 on.
    if (b.size() == a.size() + 1 && sameRange(a, first, b, first + 1, a.size() - first)) {
        out.push_back(DesignCommand::InsertElement{first, b[first]});
        return out;
    }
    // The mirror case: from A B C to A C, 'first' is 1 and C at old position 2 must equal the new
    // position 1.
    if (a.size() == b.size() + 1 && sameRange(a, first + 1, b, first, b.size() - first)) {
        out.push_back(DesignCommand::RemoveElement{first});
        return out;
    }
    // The empty list is no claim that the elements are equal. The caller finds that the result
    // differs from the target and turns to the coarser replacement.
    if (a.size() != b.size())
        return out;
    // The lists have equal length here and differ at 'first', so there is at least one element and
    // size() - 1 cannot wrap. The loop stops at 'first' at the latest.
    std::size_t last = a.size() - 1;
    while (last > first && Setup::sameElement(a[last], b[last]))
        --last;
    const std::size_t span = last - first;
    // An element moved down: A B C to B C A has 'first' 0, 'last' 2 and span 2. Old A equals the
    // new last, and old B C equals the new positions 0 and 1, so the command is a move from 0 to
    // 2. Swapped neighbours are caught here as well.
    if (span > 0 && Setup::sameElement(a[first], b[last]) && sameRange(a, first + 1, b, first, span)) {
        out.push_back(DesignCommand::MoveElement{first, last});
        return out;
    }
    // An element moved up: A B C to C A B has old C equal to the new first and old A B equal to
    // the new positions 1 and 2, giving a move from 2 to 0.
    if (span > 0 && Setup::sameElement(a[last], b[first]) && sameRange(a, first, b, first + 1, span)) {
        out.push_back(DesignCommand::MoveElement{last, first});
        return out;
    }
    for (std::size_t i = first; i <= last; ++i) {
        const Setup::Element& was = a[i];
        const Setup::Element& is = b[i];
        // The parameter names must agree in order too. Setting values can neither reorder nor
        // shorten a stored list, so any other difference needs the element replaced.
        bool sameParameters = was.kind == is.kind && was.parameters.size() == is.parameters.size();
        for (std::size_t k = 0; sameParameters && k < was.parameters.size(); ++k)
            sameParameters = was.parameters[k].name == is.parameters[k].name;
        if (!sameParameters) {
            // Removing and inserting at the same position keeps the list's length, so the
            // positions of later commands still hold.
            out.push_back(DesignCommand::RemoveElement{i});
            out.push_back(DesignCommand::InsertElement{i, is});
            continue;
        }
        for (std::size_t k = 0; k < was.parameters.size(); ++k)
            if (!sameValue(was.parameters[k].value, is.parameters[k].value))
                out.push_back(DesignCommand::SetParameter{i, is.parameters[k].name, is.parameters[k].value});
        // Renames run one after another, so two different elements that trade names fail on the
        // first one, whose new name is still in use. The caller then falls back to replacing them.
        if (was.name != is.name)
            out.push_back(DesignCommand::RenameElement{i, is.name});
    }
    return out;
}

// The elements between the first and the last that differ taken out, and
// those of 'b' put in their place; all of them when every one differs.
std::vector<DesignCommand> middleReplaced(const Elements& a, const Elements& b)
{
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && Setup::sameElement(a[first], b[first]))
        ++first;
    std::size_t same = 0;  // at the end
    // The limits keep the common end from overlapping the common start. From A to A A, 'first' is
    // 1 and nothing of the old list is left, so 'same' stays 0 and one A is inserted.
    while (same < a.size() - first && same < b.size() - first
           && Setup::sameElement(a[a.size() - 1 - same], b[b.size() - 1 - same]))
        ++same;
    std::vector<DesignCommand> out;
    // Removal runs from back to front so that the positions still to be removed do not shift. For
    // A B C D to A X Y D, positions 2 and 1 go, then X enters at 1 and Y at 2. Testing before the
    // decrement keeps the unsigned index from wrapping when 'first' is 0.
    for (std::size_t i = a.size() - same; i-- > first;)
        out.push_back(DesignCommand::RemoveElement{i});
    // Insertion runs from front to back, so each element lands at its final position. Because all
    // removals come first, names of the removed elements are free again.
    for (std::size_t i = first; i < b.size() - same; ++i)
        out.push_back(DesignCommand::InsertElement{i, b[i]});
    return out;
}

// What is left after the elements: every field of the design that 'now'
// does not yet hold as 'after' does.
void fieldChanges(const Setup& now, const Setup& after, std::vector<DesignCommand>& out)
{
    if (now.configuration != after.configuration)
        out.push_back(DesignCommand::SetConfiguration{after.configuration});
    if (!sameValue(now.wavelength, after.wavelength))
        out.push_back(DesignCommand::SetWavelength{after.wavelength});
    // Swapping a single field in a copy and comparing whole designs leaves it to Setup's own
    // equality to decide whether that field differs.
    Setup probe = now;
    probe.initialBeam = after.initialBeam;
    if (!(probe == now))
        out.push_back(DesignCommand::SetInitialBeam{after.initialBeam});
    if (now.description != after.description)
        out.push_back(DesignCommand::SetDescription{after.description});
    // Starts again from 'now', since the copy may still hold the other initial beam and would make
    // the diagram look changed.
    probe = now;
    probe.diagram = after.diagram;
    if (!(probe == now))
        out.push_back(DesignCommand::SetDiagram{after.diagram});
}

std::optional<DesignCommand> tryStep(const Setup& before, const Setup& after, std::string label,
                                     std::vector<DesignCommand> commands)
{
    // Applied once, in order, as the batch will be: the elements' commands,
    // then those of the fields they leave different.
    Setup made = before;
    for (const DesignCommand& c : commands)
        if (!c.applyTo(made))
            return std::nullopt;
    // Marks where the field commands begin: they are appended to the same list, and the element
    // commands before them have already been applied. The fields are compared only now because a
    // rename may already have altered the diagram's axes.
    const std::size_t elementCommands = commands.size();
    fieldChanges(made, after, commands);
    for (std::size_t k = elementCommands; k < commands.size(); ++k)
        if (!commands[k].applyTo(made))
            return std::nullopt;
    // The commands may do more than was asked, such as naming an element inserted without a name,
    // so only this comparison proves the step right.
    if (made != after)
        return std::nullopt;
    return DesignCommand(DesignCommand::Batch{std::move(label), std::move(commands)});
}

} // namespace

// Tries the fine-grained commands first and the replacement of the whole differing stretch second.
// The label is copied for the first try because the second may still need it.
std::optional<DesignCommand> DesignCommand::between(const Setup& before, const Setup& after,
                                                    std::string label)
{
    if (std::optional<DesignCommand> step =
            tryStep(before, after, label, elementChanges(before.elements, after.elements)))
        return step;
    // An element's name taken by another while both are still there, or
    // several changes at once: the differing ones out and back in.
    return tryStep(before, after, std::move(label), middleReplaced(before.elements, after.elements));
}
