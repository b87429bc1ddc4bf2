/*
 * Represents a curved end mirror as a thin focusing element, with the same matrix for both planes.
 * A request for a partial length is forwarded to the whole-element form. Access by name goes
 * through the parameter table to an index and then to a pointer to roc, so callers can change the
 * radius in place.
 */
#include "lib/optics/matrices/curvedendmirrormatrix.h"

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"ROC", "mm"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

CurvedEndMirrorMatrix::CurvedEndMirrorMatrix()
    : MatrixGenerator(MatrixGenerator::curvedEndMirror),
      roc(0.0),
      rangeroc(0.0)
{
    scalable = false;
}

CurvedEndMirrorMatrix::CurvedEndMirrorMatrix(const CurvedEndMirrorMatrix& other)
    : MatrixGenerator(other),
      roc(other.roc),
      rangeroc(other.rangeroc)
{
}

CurvedEndMirrorMatrix::~CurvedEndMirrorMatrix() = default;

GaussMatrix CurvedEndMirrorMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix CurvedEndMirrorMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    // A roc of 100 gives C = -0.02, a focal length of 50 mm. A new element starts with roc = 0,
    // which makes C infinite, so a radius has to be set before the matrix is used.
    return GaussMatrix(1.0, 0.0, -2.0 / roc, 1.0, distance);
}

double* CurvedEndMirrorMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* CurvedEndMirrorMatrix::getParameter(const int& i)
{
    switch (i) {
    // Index 0 must stay the "ROC" row of the table; rangeroc is not reachable as a parameter.
    case 0: return &roc;
    default: return nullptr;
    }
}

std::string CurvedEndMirrorMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string CurvedEndMirrorMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void CurvedEndMirrorMatrix::setROC(double v)
{
    roc = v;
}

double CurvedEndMirrorMatrix::getROC() const
{
    return roc;
}
