// An element given directly by its four ray-transfer coefficients. It cannot
// be cut into pieces: asking for a partial length warns and returns the
// whole matrix.
#ifndef QUON_LIB_OPTICS_MATRICES_NUMERICALMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_NUMERICALMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class NumericalMatrix : public MatrixGenerator {
public:
    NumericalMatrix();
    NumericalMatrix(const NumericalMatrix& other);
    // Coefficients and distance taken from the matrix; used to append a bare
    // matrix to a path.
    explicit NumericalMatrix(const GaussMatrix& m);
    ~NumericalMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

private:
    double A;  // dimensionless
    double B;  // mm
    double C;  // 1/mm
    double D;  // dimensionless
    double rangeA;  // carried with the element, no behaviour
    double rangeB;  // carried with the element, no behaviour
    double rangeC;  // carried with the element, no behaviour
    double rangeD;  // carried with the element, no behaviour
};

#endif // QUON_LIB_OPTICS_MATRICES_NUMERICALMATRIX_H
