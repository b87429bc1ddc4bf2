/*
 * Turns the refractive indices on the two sides of a plane surface into a ray matrix plus an index
 * ratio. The indices can be set through the setters or through getParameter() pointers, which
 * reach the same fields. Both generate() overloads end in the one that takes only a plane, and
 * nothing is cached, so a new index shows in the next matrix.
 */
#include "lib/optics/matrices/flatinterfacematrix.h"

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"nIn", ""},
    {"nOut", ""},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

FlatInterfaceMatrix::FlatInterfaceMatrix()
    : MatrixGenerator(MatrixGenerator::flatInterface),
      indexIn(1.0),
      indexOut(1.0),
      rangeIndexIn(0.0),
      rangeIndexOut(0.0)
{
    scalable = false;
}

FlatInterfaceMatrix::FlatInterfaceMatrix(const FlatInterfaceMatrix& other)
    : MatrixGenerator(other),
      indexIn(other.indexIn),
      indexOut(other.indexOut),
      rangeIndexIn(other.rangeIndexIn),
      rangeIndexOut(other.rangeIndexOut)
{
}

FlatInterfaceMatrix::~FlatInterfaceMatrix() = default;

GaussMatrix FlatInterfaceMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix FlatInterfaceMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    // Going from index 1.0 to 1.5 gives D = 0.667 and indexRatio = 1.5. The two are reciprocals,
    // so a change to one formula needs the same change in the other.
    GaussMatrix m(1.0, 0.0, 0.0, indexIn / indexOut, distance);
    m.indexRatio = indexOut / indexIn;
    return m;
}

double* FlatInterfaceMatrix::getParameter(const std::string& name)
{
    // An unknown name becomes index -1, which falls to the default case and gives null.
    return getParameter(parameters.indexOf(name));
}

double* FlatInterfaceMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &indexIn;
    case 1: return &indexOut;
    default: return nullptr;
    }
}

std::string FlatInterfaceMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string FlatInterfaceMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void FlatInterfaceMatrix::setIndexIn(double v)
{
    indexIn = v;
}

double FlatInterfaceMatrix::getIndexIn() const
{
    return indexIn;
}

void FlatInterfaceMatrix::setIndexOut(double v)
{
    indexOut = v;
}

double FlatInterfaceMatrix::getIndexOut() const
{
    return indexOut;
}
