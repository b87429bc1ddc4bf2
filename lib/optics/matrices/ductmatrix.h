// Graded-index duct: a medium whose index falls off quadratically from the
// axis, n(r) = n0 - n2*r*r/2. Its length is the base distance, exposed as
// "distance". n2/n0 < 0 or n2 = 0 give not-a-number coefficients.
#ifndef QUON_LIB_OPTICS_MATRICES_DUCTMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_DUCTMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class DuctMatrix : public MatrixGenerator {
public:
    DuctMatrix();
    DuctMatrix(const DuctMatrix& other);
    ~DuctMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

private:
    double n0;  // index on the axis
    double n2;  // quadratic index coefficient, 1/mm^2
    double rangen0;  // carried with the element, no behaviour
    double rangen2;  // carried with the element, no behaviour
};

#endif // QUON_LIB_OPTICS_MATRICES_DUCTMATRIX_H
