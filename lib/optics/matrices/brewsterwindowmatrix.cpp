/*
 * Turns a plate's index, plane selector and thickness into a propagation matrix whose length
 * depends on the beam plane. The thickness is kept in the base class's distance, which
 * generate(plane) passes on to generate(x, plane); that form also serves a partial thickness.
 * Parameters are reached by name through the table, then by index through a switch that returns
 * pointers to the fields, so a write through such a pointer changes the next matrix.
 */
#include "lib/optics/matrices/brewsterwindowmatrix.h"

#include <cmath>

#include "lib/optics/parametertable.h"

namespace {

// Row order must match the cases in getParameter(const int&): a name is resolved to an index here
// and to a field there.
constexpr ParameterTable::Row parameterRows[] = {
    {"Index", ""},
    {"Plane", "0:X, 1:Y"},
    {"Thickness", "mm"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

BrewsterWindowMatrix::BrewsterWindowMatrix()
    : MatrixGenerator(MatrixGenerator::brewsterWindow),
      index(1.0),
      wplane(0.0)
{
    // generate(x, plane) really uses x as the thickness, unlike the mirrors, which ignore it.
    scalable = true;
}

BrewsterWindowMatrix::BrewsterWindowMatrix(const BrewsterWindowMatrix& other)
    : MatrixGenerator(other),
      index(other.index),
      wplane(other.wplane)
{
}

BrewsterWindowMatrix::~BrewsterWindowMatrix() = default;

GaussMatrix BrewsterWindowMatrix::generate(double x, Q::beamPlane_ plane)
{
    const double n = index;
    const double t = x;
    // Written as (wplane >= 0.5) rather than !(wplane < 0.5) so that a
    // not-a-number selector selects neither plane: both then get the n^4 length.
    const bool selectedPlane = (wplane < 0.5 && plane == Q::x)
                            || (wplane >= 0.5 && plane == Q::y);
    // For n = 1.5 and t = 5 the selected plane gets b = 4.006 and the other 1.781. Plane undefined
    // never matches the selector, so it takes the second length.
    double b;
    if (selectedPlane)
        b = std::sqrt(n * n + 1.0) * t / (n * n);
    else
        b = std::sqrt(n * n + 1.0) * t / (n * n * n * n);
    // The matrix records the plate's real thickness t as its distance, while B holds the effective
    // length b.
    return GaussMatrix(1.0, b, 0.0, 1.0, t);
}

double BrewsterWindowMatrix::interiorRadiusScale(Q::beamPlane_ plane)
{
    // The same selection as generate(): a not-a-number selector leaves both
    // planes tangential.
    const bool selectedPlane = (wplane < 0.5 && plane == Q::x)
                            || (wplane >= 0.5 && plane == Q::y);
    return selectedPlane ? 1.0 : index;
}

GaussMatrix BrewsterWindowMatrix::generate(Q::beamPlane_ plane)
{
    return generate(distance, plane);
}

double* BrewsterWindowMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* BrewsterWindowMatrix::getParameter(const int& i)
{
    switch (i) {
    case 0: return &index;
    // The selector is stored as a double so that it can be handed out through the same pointer
    // type as the other parameters.
    case 1: return &wplane;
    case 2: return &distance;
    default: return nullptr;
    }
}

std::string BrewsterWindowMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string BrewsterWindowMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

void BrewsterWindowMatrix::setIndex(double v)
{
    index = v;
}

double BrewsterWindowMatrix::getIndex() const
{
    return index;
}

void BrewsterWindowMatrix::setPlane(double v)
{
    wplane = v;
}

double BrewsterWindowMatrix::getPlane() const
{
    return wplane;
}
