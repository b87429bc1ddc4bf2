/*
 * Produces the matrix of a straight stretch of path, for its full length or for a part of it. The
 * base distance is the only state, so the copy constructor needs nothing beyond the base copy.
 */
#include "lib/optics/matrices/propagationmatrix.h"

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"d", "mm"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

PropagationMatrix::PropagationMatrix()
    : MatrixGenerator(MatrixGenerator::propagation)
{
    scalable = true;
}

PropagationMatrix::PropagationMatrix(const PropagationMatrix& other)
    : MatrixGenerator(other)
{
}

PropagationMatrix::~PropagationMatrix() = default;

GaussMatrix PropagationMatrix::generate(double x, Q::beamPlane_ plane)
{
    (void)plane;
    // For x = 30 a ray with slope 0.01 moves 0.3 mm off its line and keeps its slope. x is not
    // compared with distance, so a larger value gives a longer stretch.
    return GaussMatrix(1.0, x, 0.0, 1.0, x);
}

GaussMatrix PropagationMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    return GaussMatrix(1.0, distance, 0.0, 1.0, distance);
}

double* PropagationMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* PropagationMatrix::getParameter(const int& i)
{
    switch (i) {
    // This is the base class's own field, so writing through the pointer and calling setDistance()
    // change the same value.
    case 0: return &distance;
    default: return nullptr;
    }
}

std::string PropagationMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string PropagationMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}
