// Curved mirror inside the path, treated in the unfolded path as a lens of
// focal length f (mm; positive focuses). A tilt makes it astigmatic: thetay
// is the rotation about the y axis (angle of incidence in the x plane),
// giving the focal length f*cos(thetay) in x and f/cos(thetay) in y; thetax
// acts likewise with the planes exchanged. Both tilts act at once. Plane
// undefined gets the untilted power -1/f.
#ifndef QUON_LIB_OPTICS_MATRICES_CURVEDMIRRORMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_CURVEDMIRRORMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class CurvedMirrorMatrix : public MatrixGenerator {
public:
    CurvedMirrorMatrix();
    CurvedMirrorMatrix(const CurvedMirrorMatrix& other);
    ~CurvedMirrorMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

    void setFocalLength(double v);
    double getFocalLength() const;

private:
    double f;  // focal length, mm
    double rangef;  // carried with the element, no behaviour
    double thetax;  // rotation about the x axis (incidence in the y plane), rad
    double rangethetax;  // carried with the element, no behaviour
    double thetay;  // rotation about the y axis (incidence in the x plane), rad
    double rangethetay;  // carried with the element, no behaviour
};

#endif // QUON_LIB_OPTICS_MATRICES_CURVEDMIRRORMATRIX_H
