// Curved end mirror of a linear cavity with radius of curvature roc (mm);
// a positive roc focuses (focal length roc/2).
#ifndef QUON_LIB_OPTICS_MATRICES_CURVEDENDMIRRORMATRIX_H
#define QUON_LIB_OPTICS_MATRICES_CURVEDENDMIRRORMATRIX_H

#include <string>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

class CurvedEndMirrorMatrix : public MatrixGenerator {
public:
    CurvedEndMirrorMatrix();
    CurvedEndMirrorMatrix(const CurvedEndMirrorMatrix& other);
    ~CurvedEndMirrorMatrix() override;

    GaussMatrix generate(double x, Q::beamPlane_ plane) override;
    GaussMatrix generate(Q::beamPlane_ plane) override;
    double* getParameter(const std::string& name) override;
    double* getParameter(const int& i) override;
    std::string getParameterName(const int& i) override;
    std::string getParameterUnit(const int& i) override;

    void setROC(double v);
    double getROC() const;

private:
    double roc;  // radius of curvature, mm
    double rangeroc;  // carried with the element, no behaviour
};

#endif // QUON_LIB_OPTICS_MATRICES_CURVEDENDMIRRORMATRIX_H
