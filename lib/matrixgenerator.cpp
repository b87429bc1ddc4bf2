/*
 * Keeps the state that the optical elements share: kind, name, length and whether a partial length
 * makes sense. Creating an element from its kind and finding the kind's display name are both left
 * to ElementCatalogue.
 */
#include "lib/matrixgenerator.h"

#include <iostream>
#include <utility>

#include "lib/elementcatalogue.h"

// Name starts empty, which is what lets the first setName take effect. scalable starts false, and
// PropagationMatrix turns it on in its constructor body.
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

// Replaces a name that is already set, which setName refuses to do. Uniqueness is not checked
// here, so the caller has to ensure it.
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
    return ElementCatalogue::displayName(t);
}

MatrixGenerator* MatrixGenerator::generate(const MatrixGenerator::type& t)
{
    if (!ElementCatalogue::contains(t)) {
        std::cout << "ERROR: Invalid element type in MatrixGenerator::generate()." << std::endl;
        return nullptr;
    }
    // release() gives up ownership, so the caller must delete the element or pass it to an owner.
    return ElementCatalogue::create(t).release();
}
