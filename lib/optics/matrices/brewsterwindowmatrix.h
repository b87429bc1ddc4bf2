// Plane-parallel plate of index n at Brewster's angle; its thickness t is the
// base distance (mm, "Thickness"). It acts as free propagation over a
// shortened length that differs between the planes: t*sqrt(n*n+1)/(n*n) in
// the plane chosen by the "Plane" selector (wplane below 0.5: x, 0.5 and
// above: y) and t*sqrt(n*n+1)/(n*n*n*n) in the other plane. These are the
// sagittal and the tangential effective lengths of a Brewster plate, so the
// selector names the plane perpendicular to the plane of incidence.
//
// Inside the plate the equivalent air path describes the sagittal beam
// radius as it is, but a tangential beam narrower than the physical one by
// the factor n: refracted at Brewster's angle, the beam widens in the plane
// of incidence by cos(theta_t) / cos(theta_i) = tan(theta_B) = n.
#ifndef QUON_LIB_OPTICS_MATRICES_BREWSTERWINDOWMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_BREWSTERWINDOWMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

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
    // n in the tangential plane (the one the selector does not choose), 1 in
    // the sagittal one.
    double interiorRadiusScale(Q::beamPlane_ plane) override;

    void setIndex(double v);
    double getIndex() const;
    void setPlane(double v);
    double getPlane() const;

private:
    double index;  // refractive index of the plate
    double wplane;  // plane selector: < 0.5 x, >= 0.5 y
};

#endif // QUON_LIB_OPTICS_MATRICES_BREWSTERWINDOWMATRIX_H
