// Thin lens whose strength is given as a dioptric power per plane, in 1/m
// (the unit a laboratory measures the thermal lens of a pumped crystal in):
// Px acts in the x plane, Py in the y plane. A positive power focuses, a
// negative one diverges, zero is no lens at all. The matrix is
// [[1, 0], [-P / 1000, 1]] per millimetre. Plane undefined gets Px.
// Nothing is validated: non-finite powers flow on.
#ifndef QUON_LIB_OPTICS_MATRICES_THERMALLENSMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_THERMALLENSMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class ThermalLensMatrix : public MatrixGenerator {
public:
    ThermalLensMatrix();
    ThermalLensMatrix(const ThermalLensMatrix& other);
    ~ThermalLensMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

    void setPower(double x, double y);  // 1/m
    double getPowerX() const;
    double getPowerY() const;

private:
    double px;  // dioptric power in the x plane, 1/m
    double py;  // dioptric power in the y plane, 1/m
};

#endif // QUON_LIB_OPTICS_MATRICES_THERMALLENSMATRIX_H
