// Free propagation over the element's length in a medium of unchanged index.
// The length is the base distance, exposed as parameter "d".
#ifndef QUON_LIB_OPTICS_MATRICES_PROPAGATIONMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_PROPAGATIONMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class PropagationMatrix : public MatrixGenerator {
public:
    PropagationMatrix();
    PropagationMatrix(const PropagationMatrix& other);
    ~PropagationMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;
};

#endif // QUON_LIB_OPTICS_MATRICES_PROPAGATIONMATRIX_H
