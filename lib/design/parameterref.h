// One parameter of one element of a design, as a user names it on a command
// line or in a script: "ELEMENT:PARAM". The text is split at its last colon,
// so element names may hold colons ("Fold:1:f" is parameter "f" of the
// element "Fold:1"). ELEMENT is an element's name (unnamed elements answer to
// the names Setup::nameUnnamed gives them) or, when no element has that name
// and it is a plain non-negative decimal integer, the 0-based position of an
// element. PARAM is the exact parameter name the element's kind reports
// ("d", "thetax", "ROC"). Values are in that parameter's own unit.
#ifndef QUON_LIB_DESIGN_PARAMETERREF_H
#define QUON_LIB_DESIGN_PARAMETERREF_H

#include <cstddef>
#include <optional>
#include <string>

#include "lib/optics/beampath.h"
#include "lib/design/setup.h"

class ParameterRef {
public:
    std::size_t element = 0;  // position in the setup and in any path made from it
    std::string parameter;    // as the element reports it ("d", "thetax")

    // The parameter the text names in 'setup'. None, with one line that says
    // why in 'message' (when given): no colon, no element of that name or
    // position ("no element named 'Foo'"), or a parameter the element's kind
    // does not have ("... has no parameter 'x'; a Curved Mirror has f,
    // thetax, thetay").
    static std::optional<ParameterRef> resolve(const Setup& setup, const std::string& text,
                                               std::string* message = nullptr);
    // The element an ELEMENT text names in 'setup' by the rule above. None,
    // with the reason in 'message': "no element named 'Foo'", "no element at
    // position 7: the positions are 0 to 2". Every command-line and script
    // text that names an element is read here, so all of them agree.
    static std::optional<std::size_t> elementOf(const Setup& setup, const std::string& text,
                                                std::string* message = nullptr);

    // The text a user would type back for it: the element's name (as
    // Setup::nameUnnamed gives it to an unnamed one), a colon, the parameter
    // ("Fold:f"); the position instead of a name when the element is out of
    // the setup's range.
    std::string text(const Setup& setup) const;

    // The parameter inside a path built from that setup by Setup::toPath;
    // null when the path has no such element or parameter.
    double* in(BeamPath& path) const;
    // The value in the setup itself; null when absent.
    double* in(Setup& setup) const;
    const double* in(const Setup& setup) const;
};

#endif // QUON_LIB_DESIGN_PARAMETERREF_H
