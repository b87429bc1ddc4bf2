#include "lib/stability.h"

#include <cmath>
#include <new>

#include "lib/beampath.h"

Stability::Stability(int samplesx, int samplesy)
    : Path(nullptr),
      samplesx(samplesx > 0 ? samplesx : 0),
      samplesy(samplesy > 0 ? samplesy : 0),
      samplesizex(1.0 / samplesx),
      originx(-0.5),
      samplesizey(1.0 / samplesy),
      originy(-0.5),
      varx(nullptr),
      vary(nullptr),
      analysed(false),
      plane(Q::undefined)
{
    const long long n = static_cast<long long>(this->samplesx) * this->samplesy;
    if (n > maxCells)
        return;  // too large to hold: an empty map that computes nothing
    try {
        Setup.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        Setup.clear();
    }
}

Stability::~Stability() = default;

std::size_t Stability::cells() const
{
    return static_cast<std::size_t>(samplesx) * static_cast<std::size_t>(samplesy);
}

void Stability::set(double* px, double* py, double rangex, double rangey, BeamPath* path)
{
    Path = path;
    varx = px;
    vary = py;
    originx = px ? *px : originx;
    originy = py ? *py : originy;
    samplesizex = rangex / samplesx;
    samplesizey = rangey / samplesy;
}

void Stability::generate(Q::beamPlane_ p)
{
    if (Path == nullptr || varx == nullptr || vary == nullptr || Setup.size() != cells())
        return;
    *varx = originx - samplesx * samplesizex / 2;
    for (int i = 0; i < samplesx; ++i) {
        *vary = originy - samplesy * samplesizey / 2;
        for (int j = 0; j < samplesy; ++j) {
            addSystem(i, j, Path, p);
            *vary = *vary + samplesizey;
        }
        *varx = *varx + samplesizex;
    }
    *varx = originx;
    *vary = originy;
    analyze();
}

void Stability::addSystem(int i, int j, BeamPath* path, Q::beamPlane_ p)
{
    if (i < 0 || i >= samplesx || j < 0 || j >= samplesy)
        return;
    unsigned char& cell = Setup[static_cast<std::size_t>(i) * samplesy + j];
    if (cell != 0)
        return;
    bool stable;
    if (p == Q::x || p == Q::y)
        stable = path->systemMatrix(p).isStable();
    else
        stable = path->systemMatrix(Q::x).isStable() && path->systemMatrix(Q::y).isStable();
    cell = static_cast<unsigned char>(cellComputed | (stable ? cellStable : 0));
}

void Stability::analyze()
{
    for (unsigned char cell : Setup)
        if (cell == 0)
            return;
    result.resize(Setup.size());
    for (std::size_t k = 0; k < Setup.size(); ++k)
        result[k] = (Setup[k] & cellStable) != 0;
    analysed = true;
}

bool Stability::getResult(const double& tx, const double& ty)
{
    if (!(tx >= 0 && tx <= 1 && ty >= 0 && ty <= 1))
        return false;
    if (!analysed || samplesx < 1 || samplesy < 1)
        return false;
    const int i = static_cast<int>(tx * (samplesx - 1));
    const int j = static_cast<int>(ty * (samplesy - 1));
    return getResult(i, j);
}

bool Stability::getResult(const int& i, const int& j)
{
    if (!analysed || i < 0 || i >= samplesx || j < 0 || j >= samplesy)
        return false;
    return result[static_cast<std::size_t>(i) * samplesy + j] != 0;
}

double Stability::getXValue(const double& t) const
{
    return samplesx * samplesizex * t + originx - samplesx * samplesizex / 2;
}

double Stability::getYValue(const double& t) const
{
    return samplesy * samplesizey * t + originy - samplesy * samplesizey / 2;
}

void Stability::reset()
{
    result.clear();
    analysed = false;
}

bool Stability::writeData(std::string name)
{
    if (!analysed)
        return false;
    open(name);
    for (int i = 0; i < samplesx; ++i)
        for (int j = 0; j < samplesy; ++j)
            if (result[static_cast<std::size_t>(i) * samplesy + j]) {
                const double row[2] = {originx - samplesx * samplesizex / 2 + i * samplesizex,
                                       originy - samplesy * samplesizey / 2 + j * samplesizey};
                write(row, 2);
            }
    close();
    return true;
}

std::string Stability::getErrorMessage()
{
    return ErrorMessage;
}

Q::beamPlane_ Stability::getPlane()
{
    return plane;
}
