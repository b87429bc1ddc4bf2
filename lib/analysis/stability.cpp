#include "lib/analysis/stability.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/roundtrip.h"
#include "lib/analysis/roundtripkernel.h"

// The round trips of a column's grid points are formed by RoundTripKernel:
// bit for bit the matrix BeamPath::systemMatrix forms at each point (the
// same factors in the same order and grouping), so that a point exactly on
// the stability edge (|A + D| = 2, common with round parameter values) is
// marked as the path itself judges it. What is saved is the generation of
// the element matrices:
//
// - an element that holds neither parameter is generated once per sweep;
// - one that holds only the x parameter once per column;
// - one that holds only the y parameter once per row value, up front, since
//   every column sweeps the same y values;
// - one that holds both, and a curved interface (it rewrites its own tilt
//   angles while it generates), at every point.
//
// This relies on generate() depending on nothing but the element's fields.
struct Stability::Sweep {
    // Tallest grid for which the matrices of the y-only elements are tabled
    // per row value; a taller one generates those elements at every point.
    static constexpr int maxTableRows = 4096;

    // (element index, element) of those generated per column and per point.
    std::vector<std::pair<std::size_t, MatrixGenerator*>> byColumn;
    std::vector<std::pair<std::size_t, MatrixGenerator*>> byPoint;
    // The round trips judged, x before y; the y-only elements' matrices
    // are the kernels' per-variant tables, one variant per grid row.
    std::vector<std::unique_ptr<RoundTripKernel>> round;
    std::vector<unsigned char> marks;

    // False when the evaluation cannot be grouped: a configuration the path
    // does not know, or a swept value that is no parameter of any element
    // (it may still be a field some element's matrix depends on), and also
    // for a grid without rows, where there is nothing to group. y0 and dy
    // are the first row value and the step: the y-only matrices are formed
    // at y0, y0 + dy, ... by repeated addition, as the sweep forms them. The
    // y parameter is left at an arbitrary value.
    bool prepare(const BeamPath& path, const double* px, double* py, int rows, double y0,
                 double dy, bool wantX, bool wantY)
    {
        const RoundTrip trip(path.getConfiguration(), path.getElements());
        if (!trip.known() || rows < 1)
            return false;
        const std::size_t n = static_cast<std::size_t>(path.getElements());
        std::vector<RoundTripKernel::Source> source(n, RoundTripKernel::fixed);
        std::vector<std::pair<std::size_t, MatrixGenerator*>> byRow;
        bool foundX = false, foundY = false;
        for (std::size_t k = 0; k < n; ++k) {
            MatrixGenerator* e = path.getElement(static_cast<unsigned int>(k));
            if (e == nullptr)
                return false;
            bool ownsX = false, ownsY = false;
            for (int j = 0; const double* q = e->getParameter(j); ++j) {
                ownsX = ownsX || q == px;
                ownsY = ownsY || q == py;
            }
            foundX = foundX || ownsX;
            foundY = foundY || ownsY;
            if (!ownsX && !ownsY)
                continue;
            const bool rewritesItself = e->getType() == MatrixGenerator::curvedInterface;
            if (ownsX && !ownsY && !rewritesItself) {
                source[k] = RoundTripKernel::shared;
                byColumn.emplace_back(k, e);
            } else if (ownsY && !ownsX && !rewritesItself && rows <= maxTableRows) {
                source[k] = RoundTripKernel::perVariant;
                byRow.emplace_back(k, e);
            } else {
                source[k] = RoundTripKernel::shared;
                byPoint.emplace_back(k, e);
            }
        }
        if (!foundX || !foundY)
            return false;

        const std::size_t count = static_cast<std::size_t>(rows);
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            if (!(plane == Q::x ? wantX : wantY))
                continue;
            round.emplace_back(new RoundTripKernel(path, plane, source, count));
            RoundTripKernel& kernel = *round.back();
            double y = y0;
            for (std::size_t j = 0; !byRow.empty() && j < count; ++j) {
                *py = y;
                for (const auto& e : byRow)
                    kernel.setVariant(j, e.first, e.second->generate(plane));
                y = y + dy;
            }
        }
        marks.resize(count);
        return true;
    }

    // Matrices of the elements that hold the x parameter alone, at its
    // current value.
    void newColumn()
    {
        for (const std::unique_ptr<RoundTripKernel>& kernel : round)
            for (const auto& e : byColumn)
                kernel->setShared(e.first, e.second->generate(kernel->plane()));
    }

    // Marks the cells of one column that are not yet computed. The y
    // parameter starts at y0 and advances by dy through py, for the
    // elements generated at every point.
    void column(unsigned char* cells, int rows, double* py, double y0, double dy)
    {
        // Plane x or y judges that round trip alone; both are asked for
        // otherwise, as the beam plot does (the y round trip only where x
        // is stable).
        auto mark = [](bool stable) {
            return static_cast<unsigned char>(cellComputed | (stable ? cellStable : 0));
        };
        const std::size_t count = static_cast<std::size_t>(rows);
        if (byPoint.empty()) {
            round[0]->stable(0, count, marks.data());
            if (round.size() > 1)
                round[1]->stable(0, count, marks.data(), marks.data());
            // Sixteen cells at a time. Cell by cell, each byte stored
            // (which may alias anything) made the loop reload its pointers
            // from the stack: about a twelfth of the map's time.
            typedef unsigned char Cells __attribute__((vector_size(16)));
            const Cells computed = Cells{} + cellComputed;
            const Cells stable = computed | cellStable;
            std::size_t j = 0;
            for (; j + sizeof(Cells) <= count; j += sizeof(Cells)) {
                Cells c, m;
                std::memcpy(&c, cells + j, sizeof(Cells));
                std::memcpy(&m, marks.data() + j, sizeof(Cells));
                c = c != 0 ? c : (m != 0 ? stable : computed);
                std::memcpy(cells + j, &c, sizeof(Cells));
            }
            for (; j < count; ++j)
                if (cells[j] == 0)
                    cells[j] = mark(marks[j] != 0);
            return;
        }
        *py = y0;
        for (std::size_t j = 0; j < count; ++j) {
            if (cells[j] == 0) {
                bool s = true;
                for (std::size_t r = 0; r < round.size() && s; ++r) {
                    RoundTripKernel& kernel = *round[r];
                    for (const auto& e : byPoint)
                        kernel.setShared(e.first, e.second->generate(kernel.plane()));
                    s = kernel.product(j).isStable();
                }
                cells[j] = mark(s);
            }
            *py = *py + dy;
        }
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
    // The path is the caller's, typically a copy that dies right after this
    // call: nothing of it is kept past the sweep.
    BeamPath* path = Path;
    double* px = varx;
    double* py = vary;
    Path = nullptr;
    varx = nullptr;
    vary = nullptr;
    if (path == nullptr || px == nullptr || py == nullptr || Setup.size() != cells())
        return;
    const bool wantX = p != Q::y;
    const bool wantY = p != Q::x;
    const double x0 = originx - samplesx * samplesizex / 2;
    const double y0 = originy - samplesy * samplesizey / 2;
    std::unique_ptr<Sweep> sweep;
    try {
        sweep.reset(new Sweep());
        if (!sweep->prepare(*path, px, py, samplesy, y0, samplesizey, wantX, wantY))
            sweep.reset();
    } catch (const std::bad_alloc&) {
        sweep.reset();  // no room for the tables: every point as the path forms it
    }

    // The parameters are written and advanced through their pointers, as
    // the user's own edits would be, wherever an element reads them: an
    // element generated per point (a curved interface) may rewrite the
    // value it holds, and the next value is formed from what it left.
    *px = x0;
    for (int i = 0; i < samplesx; ++i) {
        unsigned char* cells = Setup.data() + static_cast<std::size_t>(i) * samplesy;
        if (sweep) {
            sweep->newColumn();
            sweep->column(cells, samplesy, py, y0, samplesizey);
        } else {
            *py = y0;
            for (int j = 0; j < samplesy; ++j) {
                if (cells[j] == 0) {
                    const bool stable = p == Q::x || p == Q::y
                        ? path->systemMatrix(p).isStable()
                        : path->systemMatrix(Q::x).isStable() && path->systemMatrix(Q::y).isStable();
                    cells[j] = static_cast<unsigned char>(cellComputed | (stable ? cellStable : 0));
                }
                *py = *py + samplesizey;
            }
        }
        *px = *px + samplesizex;
    }
    *px = originx;
    *py = originy;
    analyze();
}

bool Stability::adopt(const std::vector<unsigned char>& stable, int nx, int ny)
{
    if (nx != samplesx || ny != samplesy || Setup.size() != cells() || stable.size() != cells()
        || std::any_of(Setup.begin(), Setup.end(), [](unsigned char cell) { return cell != 0; }))
        return false;
    Path = nullptr;
    varx = nullptr;
    vary = nullptr;
    for (int i = 0; i < samplesx; ++i)
        for (int j = 0; j < samplesy; ++j)
            Setup[static_cast<std::size_t>(i) * samplesy + j] =
                cellComputed
                | (stable[static_cast<std::size_t>(j) * samplesx + i] != 0 ? cellStable : 0);
    analyze();
    return true;
}

void Stability::analyze()
{
    // A cell never changes once computed, so the marks are read straight
    // from the computed cells once every one of them is there.
    analysed = Setup.empty() || std::memchr(Setup.data(), 0, Setup.size()) == nullptr;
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
    return (Setup[static_cast<std::size_t>(i) * samplesy + j] & cellStable) != 0;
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
    analysed = false;
}

bool Stability::writeData(std::string name)
{
    return writeData(name, nullptr);
}

bool Stability::writeData(const std::string& name, std::string* reason)
{
    if (reason)
        reason->clear();
    if (!analysed) {
        if (reason)
            *reason = "no stability map has been computed";
        return false;
    }
    open(name);
    for (int i = 0; i < samplesx && failure().empty(); ++i)
        for (int j = 0; j < samplesy; ++j)
            if ((Setup[static_cast<std::size_t>(i) * samplesy + j] & cellStable) != 0) {
                const double row[2] = {originx - samplesx * samplesizex / 2 + i * samplesizex,
                                       originy - samplesy * samplesizey / 2 + j * samplesizey};
                write(row, 2);
            }
    close();
    if (reason)
        *reason = failure();
    return failure().empty();
}

std::string Stability::getErrorMessage()
{
    return ErrorMessage;
}

Q::beamPlane_ Stability::getPlane()
{
    return plane;
}
