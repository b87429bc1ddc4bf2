/*
 * Represents a mirror inside the path as a thin lens whose power depends on the beam plane once
 * the mirror is tilted. Both generate() forms give the whole element, the one with x by
 * forwarding. Names resolve through the parameter table to an index, and the index to a pointer
 * into the element, so edits take effect at the next generate().
 */
#include "lib/optics/matrices/curvedmirrormatrix.h"

#include <cmath>

#include "lib/optics/parametertable.h"

namespace {

// The row numbers are the case numbers in getParameter(const int&); reorder both together.
constexpr ParameterTable::Row parameterRows[] = {
    {"f", "mm"},
    {"thetax", "rad"},
    {"thetay", "rad"},
};
constexpr ParameterTable parameters(parameterRows);

} // namespace

CurvedMirrorMatrix::CurvedMirrorMatrix()
    : MatrixGenerator(MatrixGenerator::curvedMirror),
      f(0.0),
      rangef(0.0),
      thetax(0.0),
      rangethetax(0.0),
      thetay(0.0),
      rangethetay(0.0)
{
    scalable = false;
}

// A field added to the class must be listed here too, since ElementCatalogue::copy() duplicates
// elements through this constructor.
CurvedMirrorMatrix::CurvedMirrorMatrix(const CurvedMirrorMatrix& other)
    : MatrixGenerator(other),
      f(other.f),
      rangef(other.rangef),
      thetax(other.thetax),
      rangethetax(other.rangethetax),
      thetay(other.thetay),
      rangethetay(other.rangethetay)
{
}

CurvedMirrorMatrix::~CurvedMirrorMatrix() = default;

GaussMatrix CurvedMirrorMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix CurvedMirrorMatrix::generate(Q::beamPlane_ plane)
{
    // Evaluated in this order on purpose: -1/f, times the cosine of the
    // plane's own angle, divided by the cosine of the other angle.
    double c;
    // With f = 50, thetax = 0 and thetay = 60 degrees (cosine 0.5), x gets c = -0.04, a focal
    // length of 25 mm, and y gets c = -0.01, which is 100 mm.
    switch (plane) {
    case Q::x:
        c = (-1.0 / f) * std::cos(thetax) / std::cos(thetay);
        break;
    case Q::y:
        c = (-1.0 / f) * std::cos(thetay) / std::cos(thetax);
        break;
    default:
        c = -1.0 / f;
        break;
    }
    return GaussMatrix(1.0, 0.0, c, 1.0, distance);
}

double* CurvedMirrorMatrix::getParameter(const std::string& name)
{
    return getParameter(parameters.indexOf(name));
}

double* CurvedMirrorMatrix::getParameter(const int& i)
{
    switch (i) {
    // The range fields have no index, so only f and the two tilts can be changed through a
    // pointer.
    case 0: return &f;
    case 1: return &thetax;
    case 2: return &thetay;
    default: return nullptr;
    }
}

std::string CurvedMirrorMatrix::getParameterName(const int& i)
{
    return parameters.name(i);
}

std::string CurvedMirrorMatrix::getParameterUnit(const int& i)
{
    return parameters.unit(i);
}

// The value is stored as given. With f = 0, the starting value, -1/f is infinite, so a nonzero
// focal length must be set before generate() gives a usable matrix.
void CurvedMirrorMatrix::setFocalLength(double v)
{
    f = v;
}

double CurvedMirrorMatrix::getFocalLength() const
{
    return f;
}
