/*
 * Holds a ray matrix given directly by its four coefficients, either starting from zeros or taken
 * from a GaussMatrix together with its distance. generate packs the current coefficients into a
 * new GaussMatrix without looking at the plane, so values written through the getParameter
 * pointers appear in its next result.
 */
#include "lib/matrices/numericalmatrix.h"

#include <iostream>

namespace {

const int parameterCount = 4;
const char* const parameterNames[parameterCount] = {"A", "B", "C", "D"};
const char* const parameterUnits[parameterCount] = {"", "mm", "1/mm", ""};

} // namespace

// All four coefficients start at zero, which is not the unit matrix: an element left like this
// turns every ray into zero height and zero angle.
NumericalMatrix::NumericalMatrix()
    : MatrixGenerator(MatrixGenerator::numerical),
      A(0.0),
      B(0.0),
      C(0.0),
      D(0.0),
      rangeA(0.0),
      rangeB(0.0),
      rangeC(0.0),
      rangeD(0.0)
{
    scalable = false;
}

NumericalMatrix::NumericalMatrix(const NumericalMatrix& other)
    : MatrixGenerator(other),
      A(other.A),
      B(other.B),
      C(other.C),
      D(other.D),
      rangeA(other.rangeA),
      rangeB(other.rangeB),
      rangeC(other.rangeC),
      rangeD(other.rangeD)
{
}

NumericalMatrix::NumericalMatrix(const GaussMatrix& m)
    : MatrixGenerator(MatrixGenerator::numerical),
      A(m.A), B(m.B), C(m.C), D(m.D),
      rangeA(0.0), rangeB(0.0), rangeC(0.0), rangeD(0.0)
{
    // The base constructor has set distance to 0, and a base member cannot stand in this
    // initialiser list, so it is assigned here.
    distance = m.distance;
    scalable = false;
}

NumericalMatrix::~NumericalMatrix() = default;

GaussMatrix NumericalMatrix::generate(double x, Q::beamPlane_ plane)
{
    (void)x;
    std::cout << "WARNING: Distance scaling for numerical matrix requested." << std::endl;
    return generate(plane);
}

GaussMatrix NumericalMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    return GaussMatrix(A, B, C, D, distance);
}

double* NumericalMatrix::getParameter(const std::string& name)
{
    // The position found here is passed on as the index, so the name table and the switch in the
    // other overload must keep the same order.
    for (int i = 0; i < parameterCount; ++i) {
        if (name == parameterNames[i])
            return getParameter(i);
    }
    return nullptr;
}

double* NumericalMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &A;
    case 1: return &B;
    case 2: return &C;
    case 3: return &D;
    default: return nullptr;
    }
}

std::string NumericalMatrix::getParameterName(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterNames[i];
}

std::string NumericalMatrix::getParameterUnit(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterUnits[i];
}
