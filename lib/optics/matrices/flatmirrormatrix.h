// Flat end mirror of a linear cavity: the unit matrix in every plane.
#ifndef QUON_LIB_OPTICS_MATRICES_FLATMIRRORMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_FLATMIRRORMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

// Adds no fields of its own, so copying the base part copies the whole element. Code that walks
// parameters finds none here: both pointer lookups give null for every argument, and a caller has
// to test for that before writing.
class FlatMirrorMatrix : public MatrixGenerator {
public:
    FlatMirrorMatrix();
    FlatMirrorMatrix(const FlatMirrorMatrix& other);
    ~FlatMirrorMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;
};

#endif // QUON_LIB_OPTICS_MATRICES_FLATMIRRORMATRIX_H
