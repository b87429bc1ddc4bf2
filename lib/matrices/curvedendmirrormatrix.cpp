/*
 * Models a curved end mirror as a ray matrix whose one nonzero off-diagonal term is -2 / roc, the
 * same in both planes. The radius can be changed through setROC or through the pointer from
 * getParameter, and generate reads it anew at each call, so either kind of change shows in the
 * next matrix.
 */
#include "lib/matrices/curvedendmirrormatrix.h"

namespace {

const int parameterCount = 1;
const char* const parameterNames[parameterCount] = {"ROC"};
const char* const parameterUnits[parameterCount] = {"mm"};

} // namespace

CurvedEndMirrorMatrix::CurvedEndMirrorMatrix()
    : MatrixGenerator(MatrixGenerator::curvedEndMirror),
      roc(0.0),
      rangeroc(0.0)
{
    scalable = false;
}

CurvedEndMirrorMatrix::CurvedEndMirrorMatrix(const CurvedEndMirrorMatrix& other)
    : MatrixGenerator(other),
      roc(other.roc),
      rangeroc(other.rangeroc)
{
}

CurvedEndMirrorMatrix::~CurvedEndMirrorMatrix() = default;

GaussMatrix CurvedEndMirrorMatrix::generate(double x, Q::beamPlane_ plane)
{
    // Not scalable: the element has no partial length.
    (void)x;
    return generate(plane);
}

GaussMatrix CurvedEndMirrorMatrix::generate(Q::beamPlane_ plane)
{
    (void)plane;
    // A radius of 500 mm gives C = -2 / 500 = -0.004 per mm. roc starts at 0, where the division
    // yields an infinite C, so a radius must be set first.
    return GaussMatrix(1.0, 0.0, -2.0 / roc, 1.0, distance);
}

double* CurvedEndMirrorMatrix::getParameter(const std::string& name)
{
    for (int i = 0; i < parameterCount; ++i) {
        if (name == parameterNames[i])
            return getParameter(i);
    }
    return nullptr;
}

double* CurvedEndMirrorMatrix::getParameter(const int& i)
{
    switch (i) {
    // The pointer addresses the member itself and is valid only while this element lives.
    case 0: return &roc;
    default: return nullptr;
    }
}

std::string CurvedEndMirrorMatrix::getParameterName(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterNames[i];
}

std::string CurvedEndMirrorMatrix::getParameterUnit(const int& i)
{
    if (i < 0 || i >= parameterCount)
        return std::string();
    return parameterUnits[i];
}

void CurvedEndMirrorMatrix::setROC(double v)
{
    roc = v;
}

double CurvedEndMirrorMatrix::getROC() const
{
    return roc;
}
