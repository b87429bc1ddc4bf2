// Plane boundary from a medium of index indexIn into one of index indexOut.
// Ray slopes are real angles, so D = nIn/nOut; the matrix carries the index
// ratio nOut/nIn for the beam parameter.
#ifndef QUON_LIB_OPTICS_MATRICES_FLATINTERFACEMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_FLATINTERFACEMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class FlatInterfaceMatrix : public MatrixGenerator {
public:
    FlatInterfaceMatrix();
    FlatInterfaceMatrix(const FlatInterfaceMatrix& other);
    ~FlatInterfaceMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

    void setIndexIn(double v);
    double getIndexIn() const;
    void setIndexOut(double v);
    double getIndexOut() const;

private:
    double indexIn;  // refractive index before the surface
    double indexOut;  // refractive index after the surface
    double rangeIndexIn;  // carried with the element, no behaviour
    double rangeIndexOut;  // carried with the element, no behaviour
};

#endif // QUON_LIB_OPTICS_MATRICES_FLATINTERFACEMATRIX_H
