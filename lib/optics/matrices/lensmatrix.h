// Thin lens of focal length f (mm); a positive f focuses.
// f = 0 gives C = -inf; nothing is validated.
#ifndef QUON_LIB_OPTICS_MATRICES_LENSMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_LENSMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class LensMatrix : public MatrixGenerator {
public:
    LensMatrix();
    LensMatrix(const LensMatrix& other);
    ~LensMatrix() override;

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
};

#endif // QUON_LIB_OPTICS_MATRICES_LENSMATRIX_H
