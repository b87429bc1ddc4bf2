#include "lib/stability.h"

#include <cmath>
#include <new>

#include "lib/beampath.h"
#include "lib/matrixgenerator.h"

namespace {

// The four coefficients of a ray-transfer matrix, multiplied by the same
// formula as GaussMatrix::operator* but without its copies.
struct Abcd {
    double A, B, C, D;
};

inline Abcd toAbcd(const GaussMatrix& m)
{
    return Abcd{m.A, m.B, m.C, m.D};
}

inline Abcd operator*(const Abcd& p, const Abcd& m)
{
    return Abcd{p.A * m.A + p.B * m.C, p.A * m.B + p.B * m.D,
                p.C * m.A + p.D * m.C, p.C * m.B + p.D * m.D};
}

} // namespace

// The round trip of a grid point is the product of the same element
// matrices, in the same order and with the same left-to-right grouping, that
// BeamPath::systemMatrix multiplies: a point exactly on the stability edge
// (|A + D| = 2, common with round parameter values) rounds differently under
// another grouping and would be marked differently from the path itself.
// Only the factors up to the first element that holds a swept parameter are
// multiplied once per sweep; the others are multiplied singly at every
// point, but the matrices of the elements that the swept parameters do not
// touch are generated once per sweep.
//
// An element that holds only the x parameter is generated again only when
// the x value changes (once per column); one that holds only the y
// parameter once per row value, since every column sweeps the same y values.
// This relies on generate() depending on nothing but the element's fields.
// The curved interface rewrites its own tilt angles while it generates, so
// it is always generated anew, as is an element that holds both parameters.
struct Stability::Sweep {
    struct Factor {
        int varying;  // index into 'varying', or -1 for an unchanging element
        Abcd fixed;   // the unchanging element's matrix
    };
    struct Varying {
        MatrixGenerator* element;
        const double* key;   // the parameter it is remembered by, or null
        std::size_t slots;   // remembered matrices per plane
        std::size_t first;   // its first slot
    };
    struct Slot {
        double key;
        bool valid;
        Abcd m;
    };

    BeamPath* path = nullptr;
    std::vector<Varying> varying;
    Abcd lead[2];                    // per plane x, y: product up to the first varying factor
    std::vector<Factor> factors[2];  // per plane: the factors after it
    std::vector<Slot> slots[2];
    std::vector<Abcd> current;       // per varying element, this grid point

    // False when the evaluation cannot be grouped: a configuration the path
    // does not know, or a swept value that is no parameter of any element.
    bool prepare(BeamPath* p, const double* px, const double* py, int rows,
                 bool wantX, bool wantY)
    {
        path = p;
        const int n = p->getElements();
        std::vector<int> order;
        switch (p->getConfiguration()) {
        case BeamPath::open:
        case BeamPath::ring:
            for (int i = n - 1; i >= 0; --i)
                order.push_back(i);
            break;
        case BeamPath::cavity:
            if (n >= 2) {
                for (int i = 1; i <= n - 1; ++i)
                    order.push_back(i);
                for (int i = n - 2; i >= 0; --i)
                    order.push_back(i);
            }
            break;
        default:
            return false;
        }
        std::vector<int> varyingIndex(static_cast<std::size_t>(n), -1);
        bool foundX = false, foundY = false;
        std::size_t slotCount = 0;
        for (int k = 0; k < n; ++k) {
            MatrixGenerator* e = p->getElement(static_cast<unsigned int>(k));
            if (e == nullptr)
                return false;
            bool ownsX = false, ownsY = false;
            for (int j = 0; const double* q = e->getParameter(j); ++j) {
                ownsX = ownsX || q == px;
                ownsY = ownsY || q == py;
            }
            if (!ownsX && !ownsY)
                continue;
            foundX = foundX || ownsX;
            foundY = foundY || ownsY;
            Varying v{e, nullptr, 0, slotCount};
            if (e->getType() != MatrixGenerator::curvedInterface && ownsX != ownsY) {
                v.key = ownsX ? px : py;
                v.slots = ownsX ? 1 : static_cast<std::size_t>(rows);
            }
            slotCount += v.slots;
            varyingIndex[k] = static_cast<int>(varying.size());
            varying.push_back(v);
        }
        if (!foundX || !foundY)
            return false;
        current.assign(varying.size(), Abcd{0, 0, 0, 0});
        for (int plane = 0; plane < 2; ++plane) {
            if (!(plane == 0 ? wantX : wantY))
                continue;
            slots[plane].assign(slotCount, Slot{0, false, Abcd{0, 0, 0, 0}});
            const Q::beamPlane_ qp = plane == 0 ? Q::x : Q::y;
            std::vector<GaussMatrix> fixedMatrix(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k)
                if (varyingIndex[k] < 0)
                    fixedMatrix[k] = p->getElement(static_cast<unsigned int>(k))->generate(qp);
            GaussMatrix m(1, 0, 0, 1, 0);
            bool leading = true;
            for (int k : order) {
                leading = leading && varyingIndex[k] < 0;
                if (leading)
                    m = m * fixedMatrix[k];
                else if (varyingIndex[k] >= 0)
                    factors[plane].push_back(Factor{varyingIndex[k], Abcd{0, 0, 0, 0}});
                else
                    factors[plane].push_back(Factor{-1, toAbcd(fixedMatrix[k])});
            }
            lead[plane] = toAbcd(m);
        }
        return true;
    }

    // Whether the round trip of 'plane' (0: x, 1: y) is stable at the
    // parameter values of grid row j.
    bool stable(int plane, int j)
    {
        const Q::beamPlane_ qp = plane == 0 ? Q::x : Q::y;
        for (std::size_t v = 0; v < varying.size(); ++v) {
            const Varying& var = varying[v];
            if (var.key == nullptr) {
                current[v] = toAbcd(var.element->generate(qp));
                continue;
            }
            Slot& slot = slots[plane][var.first + (var.slots > 1 ? static_cast<std::size_t>(j) : 0)];
            if (!slot.valid || !(slot.key == *var.key)) {
                slot.m = toAbcd(var.element->generate(qp));
                slot.key = *var.key;
                slot.valid = true;
            }
            current[v] = slot.m;
        }
        Abcd m = lead[plane];
        for (const Factor& f : factors[plane])
            m = m * (f.varying < 0 ? f.fixed : current[static_cast<std::size_t>(f.varying)]);
        return GaussMatrix(m.A, m.B, m.C, m.D, 0).isStable();
    }
};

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
    const bool wantX = p != Q::y;
    const bool wantY = p != Q::x;
    sweep.reset(new Sweep());
    if (!sweep->prepare(Path, varx, vary, samplesy, wantX, wantY))
        sweep.reset();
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
    sweep.reset();
    analyze();
}

void Stability::addSystem(int i, int j, BeamPath* path, Q::beamPlane_ p)
{
    if (i < 0 || i >= samplesx || j < 0 || j >= samplesy)
        return;
    unsigned char& cell = Setup[static_cast<std::size_t>(i) * samplesy + j];
    if (cell != 0)
        return;
    // Plane x or y judges that round trip alone; every other value asks for
    // both, as the beam plot does (the y round trip only when x is stable).
    bool stable;
    if (sweep && sweep->path == path) {
        if (p == Q::x || p == Q::y)
            stable = sweep->stable(p == Q::x ? 0 : 1, j);
        else
            stable = sweep->stable(0, j) && sweep->stable(1, j);
    } else if (p == Q::x || p == Q::y) {
        stable = path->systemMatrix(p).isStable();
    } else {
        stable = path->systemMatrix(Q::x).isStable() && path->systemMatrix(Q::y).isStable();
    }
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
