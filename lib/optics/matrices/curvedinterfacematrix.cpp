#include "lib/optics/matrices/curvedinterfacematrix.h"

#include <cmath>
#include <iostream>

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"nIn", ""},
    {"nOut", ""},
    {"R", "mm"},
    {"ThetaX", "rad"},
    {"ThetaY", "rad"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

CurvedInterfaceMatrix::CurvedInterfaceMatrix()
    : MatrixGenerator(MatrixGenerator::curvedInterface),
      indexIn(1.0),
      indexOut(1.0),
      roc(10.0),
      thetax(0.0),
      thetay(0.0)
{
    scalable = false;
}

CurvedInterfaceMatrix::CurvedInterfaceMatrix(const CurvedInterfaceMatrix& other)
    : MatrixGenerator(other),
      indexIn(other.indexIn),
      indexOut(other.indexOut),
      roc(other.roc),
      thetax(other.thetax),
      thetay(other.thetay)
{
}

CurvedInterfaceMatrix::~CurvedInterfaceMatrix() = default;

GaussMatrix CurvedInterfaceMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: a surface has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix CurvedInterfaceMatrix::generate(Q::beamPlane_ plane)
{
    GaussMatrix m = gen(plane);
    m.indexRatio = indexOut / indexIn;
    return m;
}

GaussMatrix CurvedInterfaceMatrix::gen(Q::beamPlane_ plane)
{
    const double nIn = indexIn;
    const double nOut = indexOut;
    const double R = roc;

    // One tilt only; on equal magnitudes x wins. The other angle is zeroed
    // in the element so that the user sees which one is in effect.
    double theta;
    if (std::fabs(thetay) > std::fabs(thetax)) {
        thetax = 0.0;
        theta = thetay;
    } else {
        thetay = 0.0;
        theta = thetax;
    }

    // Refraction angle by Snell's law; not-a-number beyond total internal
    // reflection, which then flows into the coefficients.
    const double theta2 = std::asin(std::sin(theta) * (nIn / nOut));
    const double N = nOut * std::cos(theta2) - nIn * std::cos(theta);

    bool tilted;
    switch (plane) {
    case Q::x:
        tilted = thetax != 0.0;
        break;
    case Q::y:
        tilted = thetay != 0.0;
        break;
    case Q::undefined:
        std::cout << "WARNING: plane=undefined in CurvedInterfaceMatrix::generate" << std::endl;
        tilted = thetax != 0.0;
        break;
    default:
        std::cout << "WARNING: plane invalid in CurvedInterfaceMatrix::generate" << std::endl;
        return GaussMatrix();
    }

    // The power is divided by nOut because the slope after the surface is
    // a real angle in the medium nOut (not n times the angle).
    if (!tilted)
        return GaussMatrix(1.0, 0.0, (N / R) / nOut, nIn / nOut, distance);

    const double c2 = std::cos(theta2);
    const double c1 = std::cos(theta);
    return GaussMatrix(c2 / c1, 0.0, (N / (c2 * c1)) / R / nOut,
                       (c1 / c2) * nIn / nOut, distance);
}

double* CurvedInterfaceMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* CurvedInterfaceMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &indexIn;
    case 1: return &indexOut;
    case 2: return &roc;
    case 3: return &thetax;
    case 4: return &thetay;
    default: return nullptr;
    }
}

std::string CurvedInterfaceMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string CurvedInterfaceMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void CurvedInterfaceMatrix::setIndexIn(double v)
{
    indexIn = v;
}

double CurvedInterfaceMatrix::getIndexIn() const
{
    return indexIn;
}

void CurvedInterfaceMatrix::setIndexOut(double v)
{
    indexOut = v;
}

double CurvedInterfaceMatrix::getIndexOut() const
{
    return indexOut;
}

void CurvedInterfaceMatrix::setRadius(double v)
{
    roc = v;
}

double CurvedInterfaceMatrix::getRadius() const
{
    return roc;
}
