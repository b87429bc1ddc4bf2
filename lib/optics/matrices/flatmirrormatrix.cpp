/*
 * Supplies a path element that leaves a ray's position and slope unchanged and has nothing to
 * adjust. Its only state is what the base class holds, so the parameter queries ignore their
 * arguments and give null or an empty string.
 */
#include "lib/optics/matrices/flatmirrormatrix.h"

FlatMirrorMatrix::FlatMirrorMatrix()
    : MatrixGenerator(MatrixGenerator::flatEndMirror)
{
    scalable = false;
}

FlatMirrorMatrix::FlatMirrorMatrix(const FlatMirrorMatrix& other)
    : MatrixGenerator(other)
{
}

FlatMirrorMatrix::~FlatMirrorMatrix() = default;

GaussMatrix FlatMirrorMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix FlatMirrorMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    // The distance is passed on with the unit matrix but does not enter B, which stays 0.
    return GaussMatrix(1.0, 0.0, 0.0, 1.0, distance);
}

double* FlatMirrorMatrix::getParameter(const std::string& name)
{
    (void)name;
    return nullptr;
}

double* FlatMirrorMatrix::getParameter(const int& i)
{
    (void)i;
    return nullptr;
}

std::string FlatMirrorMatrix::getParameterName(const int& i)
{
    (void)i;
    return std::string();
}

std::string FlatMirrorMatrix::getParameterUnit(const int& i)
{
    (void)i;
    return std::string();
}
