#include "lib/matrixgenerator.h"

#include <iostream>
#include <utility>

#include "lib/matrices/brewsterwindowmatrix.h"
#include "lib/matrices/curvedendmirrormatrix.h"
#include "lib/matrices/curvedinterfacematrix.h"
#include "lib/matrices/curvedmirrormatrix.h"
#include "lib/matrices/ductmatrix.h"
#include "lib/matrices/flatinterfacematrix.h"
#include "lib/matrices/flatmirrormatrix.h"
#include "lib/matrices/lensmatrix.h"
#include "lib/matrices/numericalmatrix.h"
#include "lib/matrices/propagationmatrix.h"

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
    switch (t) {
    case propagation:     return "Propagation";
    case flatInterface:   return "Flat Interface";
    case curvedInterface: return "Curved Interface";
    case lens:            return "Lens";
    case custom:          return "Custom Element";
    case numerical:       return "Numerical ABCD Element";
    case flatEndMirror:   return "Flat End Mirror";
    case curvedEndMirror: return "Curved End Mirror";
    case curvedMirror:    return "Curved Mirror";
    case duct:            return "Duct";
    case brewsterWindow:  return "Brewster Plate";
    }
    return "Unknown Element";
}

MatrixGenerator* MatrixGenerator::generate(const MatrixGenerator::type& t)
{
    switch (t) {
    case propagation:     return new PropagationMatrix();
    case flatInterface:   return new FlatInterfaceMatrix();
    case curvedInterface: return new CurvedInterfaceMatrix();
    case lens:            return new LensMatrix();
    case custom:          return nullptr;  // listed kind without an implementation
    case numerical:       return new NumericalMatrix();
    case flatEndMirror:   return new FlatMirrorMatrix();
    case curvedEndMirror: return new CurvedEndMirrorMatrix();
    case curvedMirror:    return new CurvedMirrorMatrix();
    case duct:            return new DuctMatrix();
    case brewsterWindow:  return new BrewsterWindowMatrix();
    }
    std::cout << "ERROR: Invalid element type in MatrixGenerator::generate()." << std::endl;
    return nullptr;
}
