// One change of a design, as a value: what a user, a script or a solver does
// to a design is a command, applied by DesignDocument::apply as one undo
// step. Commands say what to change, not how to undo it: the document keeps
// snapshots, so undo gives back the design bit for bit whatever the
// command did.
//
// Elements are addressed by their 0-based position in the design at the
// time the command is applied; parameters by the names their kind reports,
// in that parameter's own unit; the wavelength in micrometres.
#ifndef QUON_LIB_DESIGN_DESIGNCOMMAND_H
#define QUON_LIB_DESIGN_DESIGNCOMMAND_H

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lib/optics/beampath.h"
#include "lib/design/setup.h"

class DesignCommand {
public:
    struct SetParameter {
        std::size_t element = 0;
        std::string parameter;
        double value = 0.0;
    };
    // An element without a name gets the one the window would give it
    // (its kind's name and the lowest free number). 'position' may be the
    // element count (append).
    struct InsertElement {
        std::size_t position = 0;
        Setup::Element element;
    };
    struct RemoveElement {
        std::size_t position = 0;
    };
    // The element at 'from' ends at 'to'; the others keep their order.
    struct MoveElement {
        std::size_t from = 0;
        std::size_t to = 0;
    };
    struct RenameElement {
        std::size_t position = 0;
        std::string name;
    };
    struct SetWavelength {
        double micrometres = 0.0;
    };
    struct SetConfiguration {
        BeamPath::configuration configuration = BeamPath::cavity;
    };
    struct SetInitialBeam {
        std::optional<Setup::InitialBeam> beam;
    };
    struct SetDescription {
        std::string text;
    };
    struct SetDiagram {
        std::optional<Setup::Diagram> diagram;
    };
    // Several commands as one step, applied in order, all or none (a
    // solution of the solver, the overrides of a command line).
    struct Batch {
        std::string label;
        std::vector<DesignCommand> commands;
    };

    using Change = std::variant<SetParameter, InsertElement, RemoveElement, MoveElement, RenameElement,
                                SetWavelength, SetConfiguration, SetInitialBeam, SetDescription,
                                SetDiagram, Batch>;

    // Implicit: any change is a command (DesignCommand c = SetWavelength{1.064}).
    DesignCommand(Change change);
    template <typename T, typename = std::enable_if_t<std::is_constructible_v<Change, T&&>
                                                      && !std::is_same_v<std::decay_t<T>, DesignCommand>
                                                      && !std::is_same_v<std::decay_t<T>, Change>>>
    DesignCommand(T&& change) : what(std::forward<T>(change))
    {
    }

    // "ELEMENT:PARAM=VALUE" as a user types it (quon-cli's --set, a
    // script): the parameter named as ParameterRef reads it, the value a
    // whole number text with a point. None, with one line saying why in
    // 'message' (when given), otherwise.
    static std::optional<DesignCommand> parseSet(const Setup& setup, const std::string& text,
                                                 std::string* message = nullptr);

    // One step, labelled 'label', that turns 'before' into 'after' bit for
    // bit, made of the commands a user would have given: a parameter set,
    // an element added, removed, moved or renamed, a field changed; several
    // of them for a change of several things; the elements from the first
    // to the last that differ taken out and put back only when they changed
    // in no simpler way. For
    // a front end whose controls edit the design in place and report what
    // they made of it. None when no commands give 'after' (an element that
    // cannot be built, a name used twice or left empty); an empty step when
    // the designs are equal.
    static std::optional<DesignCommand> between(const Setup& before, const Setup& after,
                                                std::string label);

    const Change& change() const { return what; }

    // The words of an undo menu: "Edit d of Gap", "Add Element", "Apply
    // Solution". 'before' is the design the command is applied to (for the
    // names it mentions).
    std::string label(const Setup& before) const;

    // Applies the command to 'setup'. Refused, with one line saying why in
    // 'message' (when given) and 'setup' unchanged: a position out of range,
    // a parameter the element's kind does not have, an empty or duplicate
    // name, a configuration that is none of the three. Values themselves
    // (zero, negative, not finite) are the design's to hold: the analysis
    // judges them.
    bool applyTo(Setup& setup, std::string* message = nullptr) const;

private:
    Change what;
};

#endif // QUON_LIB_DESIGN_DESIGNCOMMAND_H
