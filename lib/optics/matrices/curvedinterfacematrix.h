// Curved boundary between a medium of index indexIn and one of index
// indexOut, radius of curvature roc (mm), optionally tilted in one plane
// (thetax or thetay, rad).
//
// Ray slopes are real angles throughout the program (the flat interface has
// D = nIn/nOut and the beam parameter takes the index ratio), so the surface
// power is (nOut*cos(theta2) - nIn*cos(theta)) / R divided by nOut.
// Sign convention of R: a positive R with nOut > nIn gives a positive C,
// i.e. the surface diverges; two surfaces 1 -> n at R1 and n -> 1 at R2
// make a thin lens with -1/f = (n - 1)(1/R1 - 1/R2).
//
// Only one tilt is supported: generating the matrix keeps the angle of
// larger magnitude and sets the other one to 0 in the element itself.
#ifndef QUON_LIB_OPTICS_MATRICES_CURVEDINTERFACEMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_CURVEDINTERFACEMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class CurvedInterfaceMatrix : public MatrixGenerator {
public:
    CurvedInterfaceMatrix();
    CurvedInterfaceMatrix(const CurvedInterfaceMatrix& other);
    ~CurvedInterfaceMatrix() override;

    // Both return the whole surface (x is ignored), with indexRatio
    // indexOut/indexIn. Plane undefined warns and is treated as x; any other
    // value outside x, y warns and gives a matrix of zeros.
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
    void setRadius(double v);
    double getRadius() const;

private:
    GaussMatrix gen(Q::beamPlane_ plane);

    double indexIn;   // refractive index before the surface
    double indexOut;  // refractive index after the surface
    double roc;       // radius of curvature, mm
    double thetax;    // tilt in the x plane, rad
    double thetay;    // tilt in the y plane, rad
};

#endif // QUON_LIB_OPTICS_MATRICES_CURVEDINTERFACEMATRIX_H
