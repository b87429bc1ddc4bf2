// Small helpers shared by the core suites: reading back the files the
// program writes, and building paths element by element.
#ifndef QUON_TESTS_TESTSUPPORT_H
#define QUON_TESTS_TESTSUPPORT_H

#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/matrixgenerator.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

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

}  // namespace testsupport

#endif  // QUON_TESTS_TESTSUPPORT_H
