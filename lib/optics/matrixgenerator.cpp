#include "lib/optics/matrixgenerator.h"

#include <iterator>
#include <utility>

MatrixGenerator::MatrixGenerator(MatrixGenerator::type t)
    : matrixType(t), Name(), distance(0.0), scalable(false)
{
}

MatrixGenerator::MatrixGenerator(const MatrixGenerator& other)
    : matrixType(other.matrixType), Name(other.Name),
      distance(other.distance), scalable(other.scalable)
{
}

MatrixGenerator::~MatrixGenerator() = default;

double MatrixGenerator::interiorRadiusScale(Q::beamPlane_)
{
    return 1.0;
}

MatrixGenerator::type MatrixGenerator::getType() const
{
    return matrixType;
}

std::string MatrixGenerator::getName() const
{
    return Name;
}

void MatrixGenerator::setName(std::string name)
{
    // Names are unique within a path and other parts refer to elements by
    // them, so an element is never renamed.
    if (Name.empty())
        Name = std::move(name);
}

void MatrixGenerator::rename(std::string name)
{
    Name = std::move(name);
}

double MatrixGenerator::getDistance() const
{
    return distance;
}

void MatrixGenerator::setDistance(double d)
{
    distance = d;
}

bool MatrixGenerator::isScalable() const
{
    return scalable;
}

bool MatrixGenerator::isEndMirror() const
{
    return matrixType == flatEndMirror || matrixType == curvedEndMirror;
}

std::string MatrixGenerator::getTypeString() const
{
    return getTypeString(matrixType);
}

std::string MatrixGenerator::getTypeString(const MatrixGenerator::type& t)
{
    // In the order of the kinds' values. Setup files and every front end
    // find kinds by these names, so they never change.
    static const char* const names[] = {
        "Propagation",   "Flat Interface",  "Curved Interface",  "Lens",
        "Custom Element", "Numerical ABCD Element", "Flat End Mirror", "Curved End Mirror",
        "Curved Mirror", "Duct",            "Brewster Plate",    "Thermal Lens",
    };
    static_assert(std::size(names) == thermalLens + 1, "one name per kind");
    const int i = static_cast<int>(t);
    return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "Unknown Element";
}
