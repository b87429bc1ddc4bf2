// The reference cavities of the benchmarks: linear, with an astigmatic
// folding mirror and a Brewster plate, stable in both planes.
//
//   0 flat end mirror
//   1 propagation d1
//   2 curved mirror f, tilted 0.1 rad in x ("thetax")
//   3 propagation d2
//   4 Brewster plate, index 1.5, plane 0 (x), thickness 5 mm
//   5 propagation d3
//   6 curved end mirror ROC
//
// Short version (about 0.2 m one way): 100, 60, 40 mm, f = 75 mm, ROC 200 mm.
// 1 m version: 500, 300, 200 mm, f = 100 mm, ROC 400 mm.
#ifndef QUON_BENCH_REFERENCECAVITY_H
#define QUON_BENCH_REFERENCECAVITY_H

#include <memory>
#include <string>

#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/matrixgenerator.h"

namespace referencecavity {

// Positions of the two parameters the stability benchmarks sweep.
constexpr int firstPropagation = 1;  // its "d", parameter 0
constexpr int foldingMirror = 2;     // its "f", parameter 0

inline MatrixGenerator* element(BeamPath& path, MatrixGenerator::type kind)
{
    MatrixGenerator* e = ElementCatalogue::create(kind).release();
    path << e;
    e->setName(path.generateUniqueName(e->getTypeString()));
    return e;
}

inline void setParameter(MatrixGenerator* e, const std::string& name, double value)
{
    if (double* p = e->getParameter(name))
        *p = value;
}

inline std::unique_ptr<BeamPath> make(double d1, double f, double d2, double d3, double roc)
{
    std::unique_ptr<BeamPath> path(new BeamPath());
    path->setConfiguration(BeamPath::cavity);
    element(*path, MatrixGenerator::flatEndMirror);
    setParameter(element(*path, MatrixGenerator::propagation), "d", d1);
    MatrixGenerator* mirror = element(*path, MatrixGenerator::curvedMirror);
    setParameter(mirror, "f", f);
    setParameter(mirror, "thetax", 0.1);
    setParameter(element(*path, MatrixGenerator::propagation), "d", d2);
    MatrixGenerator* plate = element(*path, MatrixGenerator::brewsterWindow);
    setParameter(plate, "Index", 1.5);
    setParameter(plate, "Plane", 0.0);
    setParameter(plate, "Thickness", 5.0);
    setParameter(element(*path, MatrixGenerator::propagation), "d", d3);
    setParameter(element(*path, MatrixGenerator::curvedEndMirror), "ROC", roc);
    return path;
}

inline std::unique_ptr<BeamPath> makeShort()
{
    return make(100.0, 75.0, 60.0, 40.0, 200.0);
}

inline std::unique_ptr<BeamPath> makeOneMetre()
{
    return make(500.0, 100.0, 300.0, 200.0, 400.0);
}

} // namespace referencecavity

#endif // QUON_BENCH_REFERENCECAVITY_H
