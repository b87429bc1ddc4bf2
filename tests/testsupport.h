// Small helpers shared by the core suites: reading back the files the
// program writes, and building paths and designs element by element.
#ifndef QUON_TESTS_TESTSUPPORT_H
#define QUON_TESTS_TESTSUPPORT_H

#include "lib/design/setup.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/matrixgenerator.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The whole file, byte for byte; empty when it cannot be opened.
inline std::string slurp(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string& name)
{
    return std::ifstream(name).good();
}

// Appends a new element of `kind` with the given parameters set by name.
inline MatrixGenerator* add(BeamPath& path, MatrixGenerator::type kind,
                            std::initializer_list<std::pair<const char*, double>> parameters = {})
{
    MatrixGenerator* e = ElementCatalogue::create(kind).release();
    for (const auto& p : parameters)
        *e->getParameter(std::string(p.first)) = p.second;
    path << e;
    return e;
}

// One element of a design, its parameters set by name.
inline ::Setup::Element element(MatrixGenerator::type kind, const std::string& name,
                                std::vector<::Setup::Parameter> parameters = {})
{
    return ::Setup::Element{kind, name, std::move(parameters)};
}

// Flat end mirror "HR", propagation "Gap" of d, curved end mirror "OC" of
// ROC (mm), at 1.064 um: g = 1 - d/ROC, the round trip's (A + D)/2 = 2g - 1,
// stable for 0 <= d <= ROC, and the waist on the flat mirror
// w0^2 = lambda/pi sqrt(d (ROC - d)).
inline ::Setup planoConcave(double d, double roc)
{
    ::Setup s;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::flatEndMirror, "HR"),
                  element(MatrixGenerator::propagation, "Gap", {{"d", d}}),
                  element(MatrixGenerator::curvedEndMirror, "OC", {{"ROC", roc}})};
    return s;
}

}  // namespace testsupport

#endif  // QUON_TESTS_TESTSUPPORT_H
