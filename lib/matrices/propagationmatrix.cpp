/*
 * Models free propagation over a length as the matrix 1, d, 0, 1, equal in both planes. The class
 * adds no length of its own: parameter "d" is the base class distance, so setDistance and a write
 * through the getParameter pointer change the same value.
 */
#include "lib/matrices/propagationmatrix.h"

namespace {

const int parameterCount = 1;
const char* const parameterNames[parameterCount] = {"d"};
const char* const parameterUnits[parameterCount] = {"mm"};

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
    // x replaces the stored distance and is not limited by it: with distance 100, x = 30 gives B =
    // 30 and a matrix length of 30.
    return GaussMatrix(1.0, x, 0.0, 1.0, x);
}

GaussMatrix PropagationMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    return GaussMatrix(1.0, distance, 0.0, 1.0, distance);
}

double* PropagationMatrix::getParameter(const std::string& name)
{
    for (int i = 0; i < parameterCount; ++i) {
        if (name == parameterNames[i])
            return getParameter(i);
    }
    return nullptr;
}

double* PropagationMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &distance;
    default: return nullptr;
    }
}

std::string PropagationMatrix::getParameterName(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterNames[i];
}

std::string PropagationMatrix::getParameterUnit(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterUnits[i];
}
