/*
 * Wraps four freely chosen ray coefficients as a path element, entered one by one or taken from an
 * existing matrix. generate() returns them as they stand, with no relation between them enforced.
 * The coefficients are reachable only through getParameter(), by index or by name, while the
 * length stays apart in the base class.
 */
#include "lib/optics/matrices/numericalmatrix.h"

#include <iostream>

#include "lib/optics/parametertable.h"

namespace {

// Row order must follow the switch in getParameter(int), or a name would reach another
// coefficient's storage.
constexpr ParameterTable::Row parameterRows[] = {
    {"A", ""},
    {"B", "mm"},
    {"C", "1/mm"},
    {"D", ""},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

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
    // distance and scalable belong to the base class, so they cannot stand in the initialiser list
    // and are assigned once the base is built.
    distance = m.distance;
    scalable = false;
}

NumericalMatrix::~NumericalMatrix() = default;

GaussMatrix NumericalMatrix::generate(double x, Q::beamPlane_ plane)
{
    (void)x;
    // Printed on each call, so a caller that steps through x should test isScalable() first.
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
    return getParameter(parameters.indexOf(name));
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
    return parameters.name(i);
}

std::string NumericalMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}
