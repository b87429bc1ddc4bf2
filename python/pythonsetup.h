// The design a Python `quon.Setup` holds, shared with the element and
// parameter views handed out from it so that a write through any of them
// reaches the one design, and the computations the module offers on it.
//
// Everything here runs with the interpreter's lock held unless a comment
// says otherwise; the long computations copy the design first and work on
// the copy, so a Python thread that edits the design meanwhile changes
// nothing under them. Errors are reported as the Python exceptions the
// module documents, raised from here as pybind11 exceptions.
#ifndef QUON_PYTHON_PYTHONSETUP_H
#define QUON_PYTHON_PYTHONSETUP_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/designcommand.h"
#include "lib/design/designdocument.h"
#include "lib/design/parameterref.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

class PythonSetup {
public:
    explicit PythonSetup(Setup s);

    // The design as the document holds it, for reading; every edit goes
    // through apply(), as the window's and quon-cli's do.
    Setup setup;
    DesignDocument document;

    // Applies one command to the document and shows its design in 'setup';
    // ValueError with the document's reason when it is refused.
    void apply(const DesignCommand& command);

    // The element at 'key' (a name, or a position counted from the end when
    // negative); KeyError or IndexError when there is none.
    std::size_t elementIndex(const std::string& name) const;
    std::size_t elementIndex(long position) const;

    // Parameter 'name' of element i: KeyError naming the parameters the
    // element has when it has no such parameter.
    double& parameter(std::size_t i, const std::string& name);

    // "ELEMENT:PARAM" resolved against the design: ValueError without a
    // colon, KeyError for an unknown element or parameter.
    ParameterRef resolve(const std::string& text) const;

    // "x", "y" (and "both" where allowed) as a plane; ValueError otherwise.
    static Q::beamPlane_ plane(const std::string& text, bool bothAllowed);
};

#endif // QUON_PYTHON_PYTHONSETUP_H
