/*
 * Keeps a design in two places, the editable document and its public copy, and turns failed
 * lookups into Python exceptions. An edit goes to the document first and is then copied to setup;
 * code that changes the document directly has to refresh the copy itself.
 */
#include "python/pythonsetup.h"

#include <pybind11/pybind11.h>

#include <utility>

namespace py = pybind11;

namespace {

// Scripts name elements as the window shows them ("Propagation1").
Setup named(Setup s)
{
    s.nameUnnamed();
    return s;
}

}  // namespace

// Members are initialised in the order of their declaration, setup before document, so the
// document starts from the design with its names filled in.
PythonSetup::PythonSetup(Setup s) : setup(named(std::move(s))), document(setup)
{
}

void PythonSetup::apply(const DesignCommand& command)
{
    std::string why;
    if (!document.apply(command, &why))
        throw py::value_error(why);
    setup = document.setup();
}

std::size_t PythonSetup::elementIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < setup.elements.size(); ++i)
        if (setup.elements[i].name == name)
            return i;
    throw py::key_error("no element named '" + name + "'; " + setup.elementNames());
}

std::size_t PythonSetup::elementIndex(long position) const
{
    const long n = static_cast<long>(setup.elements.size());
    // With 4 elements -1 becomes 3, and -5 becomes -1, which is refused.
    const long i = position < 0 ? position + n : position;
    if (i < 0 || i >= n)
        throw py::index_error("no element at position " + std::to_string(position) + ": the design has "
                              + std::to_string(n) + " elements");
    return static_cast<std::size_t>(i);
}

// Hands out a reference into the copy; a value written through it would bypass the document and be
// lost at the next apply.
double& PythonSetup::parameter(std::size_t i, const std::string& name)
{
    Setup::Element& e = setup.elements.at(i);
    for (Setup::Parameter& p : e.parameters)
        if (p.name == name)
            return p.value;
    throw py::key_error(setup.elementLabel(i) + " has no parameter '" + name + "'; "
                        + Setup::parametersOf(e.kind));
}

ParameterRef PythonSetup::resolve(const std::string& text) const
{
    std::string message;
    std::optional<ParameterRef> ref = ParameterRef::resolve(setup, text, &message);
    if (ref)
        return *ref;
    // Both failures come back as a message; the missing colon tells a malformed text from an
    // unknown name.
    if (text.find(':') == std::string::npos)
        throw py::value_error(message);
    throw py::key_error(message);
}

Q::beamPlane_ PythonSetup::plane(const std::string& text, bool bothAllowed)
{
    if (text == "x")
        return Q::x;
    if (text == "y")
        return Q::y;
    if (bothAllowed && text == "both")
        return Q::undefined;
    throw py::value_error("no plane '" + text + "': the planes are 'x', 'y'"
                          + std::string(bothAllowed ? " and 'both'" : ""));
}
