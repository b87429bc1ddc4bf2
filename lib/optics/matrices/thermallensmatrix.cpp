/*
 * Produces a thin-lens matrix whose strength can differ between the two transverse planes. Powers
 * are stored in 1/m as entered and converted only when a matrix is generated, so getters, setter
 * and parameter pointers all work in 1/m. The plane argument selects the power and therefore has
 * to be passed on by the partial-length overload.
 */
#include "lib/optics/matrices/thermallensmatrix.h"

#include "lib/optics/parametertable.h"

namespace {

constexpr ParameterTable::Row parameterRows[] = {
    {"Px", "1/m"},
    {"Py", "1/m"},
};
constexpr ParameterTable parameters(parameterRows);

// Dioptres to the element's 1/mm.
constexpr double kMillimetresPerMetre = 1000.0;

} // namespace

ThermalLensMatrix::ThermalLensMatrix()
    : MatrixGenerator(MatrixGenerator::thermalLens),
      px(0.0),
      py(0.0)
{
    scalable = false;
}

ThermalLensMatrix::ThermalLensMatrix(const ThermalLensMatrix& other)
    : MatrixGenerator(other),
      px(other.px),
      py(other.py)
{
}

ThermalLensMatrix::~ThermalLensMatrix() = default;

GaussMatrix ThermalLensMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix ThermalLensMatrix::generate(Q::beamPlane_ plane)
{
    const double p = plane == Q::y ? py : px;
    // A power of 2 per metre gives C = -0.002 per mm, a focal length of 500 mm. Working with power
    // instead of focal length lets 0 mean no lens without a division by zero.
    return GaussMatrix(1.0, 0.0, -p / kMillimetresPerMetre, 1.0, distance);
}

double* ThermalLensMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* ThermalLensMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &px;
    case 1: return &py;
    default: return nullptr;
    }
}

std::string ThermalLensMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string ThermalLensMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void ThermalLensMatrix::setPower(double x, double y)
{
    // x and y are the powers for the two planes, not positions, and both are replaced together.
    px = x;
    py = y;
}

double ThermalLensMatrix::getPowerX() const
{
    return px;
}

double ThermalLensMatrix::getPowerY() const
{
    return py;
}
