// Plane-parallel plate of index n at Brewster's angle, thickness = the base
// distance (mm, "Thickness"). In the plane of incidence it acts as free
// propagation over t*sqrt(n*n+1)/(n*n), in the other plane over
// t*sqrt(n*n+1)/(n*n*n*n). The plane of incidence is chosen by wplane:
// below 0.5 the x plane, 0.5 and above the y plane.
#ifndef QUON_LIB_MATRICES_BREWSTERWINDOWMATRIX_H
#define QUON_LIB_MATRICES_BREWSTERWINDOWMATRIX_H

#include <string>

#include "lib/gaussmatrix.h"
#include "lib/matrixgenerator.h"
#include "lib/q.h"

class BrewsterWindowMatrix : public MatrixGenerator {
public:
    BrewsterWindowMatrix();
    BrewsterWindowMatrix(const BrewsterWindowMatrix& other);
    ~BrewsterWindowMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

    void setIndex(double v);
    double getIndex() const;
    void setPlane(double v);
    double getPlane() const;

private:
    double index;  // refractive index of the plate
    double wplane;  // plane of incidence selector: < 0.5 x, >= 0.5 y
};

#endif // QUON_LIB_MATRICES_BREWSTERWINDOWMATRIX_H
