/*
 * Builds the ray matrix of a medium with a quadratic index profile from its two index coefficients
 * and a length. The whole-element generate() hands the stored distance to the partial one, so both
 * follow one formula. Values written through getParameter() pointers take effect in the next
 * matrix.
 */
#include "lib/optics/matrices/ductmatrix.h"

#include <cmath>

#include "lib/optics/parametertable.h"

namespace {

// Row order must match the cases in getParameter(int): a name is found here and its row number
// picks the field there.
constexpr ParameterTable::Row parameterRows[] = {
    {"distance", "mm"},
    {"n0", ""},
    {"n2", ""},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

DuctMatrix::DuctMatrix()
    : MatrixGenerator(MatrixGenerator::duct),
      n0(1.0),
      n2(1.0),
      rangen0(0.0),
      rangen2(0.0)
{
    // The base constructor leaves this false, so it has to be set here for partial lengths to be
    // offered.
    scalable = true;
}

DuctMatrix::DuctMatrix(const DuctMatrix& other)
    : MatrixGenerator(other),
      n0(other.n0),
      n2(other.n2),
      rangen0(other.rangen0),
      rangen2(other.rangen2)
{
}

DuctMatrix::~DuctMatrix() = default;

GaussMatrix DuctMatrix::generate(double x, Q::beamPlane_ plane)
{
    (void)plane;
    const double gamma = std::sqrt(n2 / n0);
    const double s = std::sin(gamma * x);
    const double c = std::cos(gamma * x);
    // With n0 = 1.5, n2 = 0.06 and x = 5, gamma is 0.2 and the angle 1 rad, so B is about 2.8 and
    // C about -0.25. The determinant is c*c + s*s = 1.
    return GaussMatrix(c, s * (1.0 / (n0 * gamma)), -(n0 * gamma) * s, c, x);
}

GaussMatrix DuctMatrix::generate(Q::beamPlane_ plane)
{
    return generate(distance, plane);
}

double* DuctMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* DuctMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &distance;
    case 1: return &n0;
    case 2: return &n2;
    default: return nullptr;
    }
}

std::string DuctMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string DuctMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}
