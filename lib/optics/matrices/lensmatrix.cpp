/*
 * Produces the matrix of a thin lens from one stored focal length. The setter and the pointer from
 * getParameter() write the same field, and generate() reads it afresh on each call, so no refresh
 * step is needed after a change.
 */
#include "lib/optics/matrices/lensmatrix.h"

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"f", "mm"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

LensMatrix::LensMatrix()
    : MatrixGenerator(MatrixGenerator::lens),
      f(0.0),
      rangef(0.0)
{
    scalable = false;
}

LensMatrix::LensMatrix(const LensMatrix& other)
    : MatrixGenerator(other),
      f(other.f),
      rangef(other.rangef)
{
}

LensMatrix::~LensMatrix() = default;

GaussMatrix LensMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix LensMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    // A focal length of 200 mm gives C = -1/200 = -0.005 per mm, and -200 mm gives +0.005, which
    // diverges. B is 0 because a thin lens does not shift the ray.
    return GaussMatrix(1.0, 0.0, -1.0 / f, 1.0, distance);
}

double* LensMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* LensMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &f;
    default: return nullptr;
    }
}

std::string LensMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string LensMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void LensMatrix::setFocalLength(double v)
{
    f = v;
}

double LensMatrix::getFocalLength() const
{
    return f;
}
