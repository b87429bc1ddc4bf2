#include "lib/stability.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "lib/beampath.h"
#include "lib/matrixgenerator.h"
#include "lib/roundtrip.h"

// The round trip of a grid point is the product of the same element
// matrices, in the same order (RoundTrip) and with the same left-to-right
// grouping, that BeamPath::systemMatrix multiplies, through the same
// GaussMatrix::operator*: a point exactly on the stability edge
// (|A + D| = 2, common with round parameter values) rounds differently under
// another grouping and would be marked differently from the path itself.
// Only the factors up to the first element that holds a swept parameter are
// multiplied once per sweep; the others are multiplied singly at every
// point. What is saved is the generation of the element matrices:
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

    // A factor of the round trip: the matrix of grid row j is at
    // first[(j * rowStep) & mask]. The mask keeps the offset of the
    // y-only elements, whose matrices are tabled per row value, and clears
    // it for every other factor; a grid point thus reads its factors where
    // they lie and writes none.
    struct Factor {
        const GaussMatrix* first;
        std::size_t mask;
    };

    struct Plane {
        Q::beamPlane_ plane = Q::x;
        bool wanted = false;
        // Product of the unchanging factors in front of the first one that
        // changes over the sweep.
        GaussMatrix lead = GaussMatrix(1, 0, 0, 1, 0);
        // Per element index: the matrix of an unchanging element, and of one
        // generated per column or per point at the current value.
        std::vector<GaussMatrix> matrix;
        // Per row value j and y-only element r, at j * rowStep + r.
        std::vector<GaussMatrix> rowMatrix;
        std::size_t rowStep = 0;  // the number of y-only elements
        // The factors after the lead, left to right (see Factor).
        std::vector<Factor> factor;
    };

    // (element index, element) of those generated per column and per point.
    std::vector<std::pair<std::size_t, MatrixGenerator*>> byColumn;
    std::vector<std::pair<std::size_t, MatrixGenerator*>> byPoint;
    Plane planes[2];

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
        enum Source { unchanging, perColumn, perRow, perPoint };
        std::vector<Source> source(n, unchanging);
        std::vector<std::size_t> rowSlot(n, 0);
        std::vector<MatrixGenerator*> rowElement;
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
                source[k] = perColumn;
                byColumn.emplace_back(k, e);
            } else if (ownsY && !ownsX && !rewritesItself && rows <= maxTableRows) {
                source[k] = perRow;
                rowSlot[k] = rowElement.size();
                rowElement.push_back(e);
            } else {
                source[k] = perPoint;
                byPoint.emplace_back(k, e);
            }
        }
        if (!foundX || !foundY)
            return false;
        const std::size_t perRowElements = rowElement.size();

        for (int p = 0; p < 2; ++p) {
            Plane& pl = planes[p];
            pl.plane = p == 0 ? Q::x : Q::y;
            pl.wanted = p == 0 ? wantX : wantY;
            if (!pl.wanted)
                continue;
            pl.matrix.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                if (source[k] == unchanging)
                    pl.matrix[k] = path.getElement(static_cast<unsigned int>(k))->generate(pl.plane);
            pl.rowMatrix.resize(static_cast<std::size_t>(rows) * perRowElements);
            double y = y0;
            for (std::size_t j = 0; perRowElements > 0 && j < static_cast<std::size_t>(rows); ++j) {
                *py = y;
                for (std::size_t r = 0; r < perRowElements; ++r)
                    pl.rowMatrix[j * perRowElements + r] = rowElement[r]->generate(pl.plane);
                y = y + dy;
            }
            int f = 0;
            for (; f < trip.factors(); ++f) {
                const std::size_t k = static_cast<std::size_t>(trip.element(f));
                if (source[k] != unchanging)
                    break;
                pl.lead = pl.lead * pl.matrix[k];
            }
            pl.rowStep = perRowElements;
            for (; f < trip.factors(); ++f) {
                const std::size_t k = static_cast<std::size_t>(trip.element(f));
                if (source[k] == perRow)
                    pl.factor.push_back(Factor{pl.rowMatrix.data() + rowSlot[k], ~std::size_t(0)});
                else
                    pl.factor.push_back(Factor{&pl.matrix[k], 0});
            }
        }
        return true;
    }

    // Matrices of the elements that hold the x parameter alone, at its
    // current value.
    void newColumn()
    {
        for (Plane& pl : planes)
            if (pl.wanted)
                for (const auto& e : byColumn)
                    pl.matrix[e.first] = e.second->generate(pl.plane);
    }

    // Whether the round trip of one plane is stable at grid row j, with the
    // matrices of the elements generated per point in place.
    static bool stable(const Plane& pl, std::size_t j)
    {
        GaussMatrix m = pl.lead;
        if (pl.factor.empty())
            return m.isStable();
        const std::size_t row = j * pl.rowStep;
        const Factor* f = pl.factor.data();
        const Factor* const last = f + pl.factor.size() - 1;
        for (; f != last; ++f)
            m = m * f->first[row & f->mask];
        // Only the trace of the last product is looked at: written apart,
        // its B and C are never formed.
        return (m * last->first[row & last->mask]).isStable();
    }

    // The same for rows j and j + 1 at once. Two round trips are two
    // independent chains of dependent products: formed side by side, one
    // chain's products fill the time the other waits for its previous
    // product. Each chain still multiplies its own factors in the path's
    // order.
    static void stable(const Plane& pl, std::size_t j, bool& first, bool& second)
    {
        GaussMatrix m = pl.lead;
        GaussMatrix n = pl.lead;
        if (pl.factor.empty()) {
            first = second = m.isStable();
            return;
        }
        const std::size_t row = j * pl.rowStep;
        const std::size_t next = row + pl.rowStep;
        const Factor* f = pl.factor.data();
        const Factor* const last = f + pl.factor.size() - 1;
        if ((pl.factor.size() - 1) % 2 != 0) {
            m = m * f->first[row & f->mask];
            n = n * f->first[next & f->mask];
            ++f;
        }
        for (; f != last; f += 2) {
            m = m * f[0].first[row & f[0].mask];
            n = n * f[0].first[next & f[0].mask];
            m = m * f[1].first[row & f[1].mask];
            n = n * f[1].first[next & f[1].mask];
        }
        first = (m * last->first[row & last->mask]).isStable();
        second = (n * last->first[next & last->mask]).isStable();
    }

    // Marks the cells of one column that are not yet computed. The y
    // parameter starts at y0 and advances by dy through py, for the
    // elements generated at every point.
    void column(unsigned char* cells, int rows, double* py, double y0, double dy)
    {
        // Plane x or y judges that round trip alone; both are asked for
        // otherwise, as the beam plot does (the y round trip only when x is
        // stable).
        Plane* round[2];
        int rounds = 0;
        for (Plane& pl : planes)
            if (pl.wanted)
                round[rounds++] = &pl;
        auto mark = [](bool stable) {
            return static_cast<unsigned char>(cellComputed | (stable ? cellStable : 0));
        };
        if (byPoint.empty()) {
            // Nothing is generated per point: rows in pairs while both
            // cells of a pair are still to be computed.
            int j = 0;
            for (; j + 1 < rows && cells[j] == 0 && cells[j + 1] == 0; j += 2) {
                const std::size_t row = static_cast<std::size_t>(j);
                bool first = true, second = true;
                for (int r = 0; r < rounds && (first || second); ++r) {
                    if (first && second)
                        stable(*round[r], row, first, second);
                    else if (first)
                        first = stable(*round[r], row);
                    else
                        second = stable(*round[r], row + 1);
                }
                cells[j] = mark(first);
                cells[j + 1] = mark(second);
            }
            for (; j < rows; ++j) {
                if (cells[j] != 0)
                    continue;
                bool s = true;
                for (int r = 0; r < rounds && s; ++r)
                    s = stable(*round[r], static_cast<std::size_t>(j));
                cells[j] = mark(s);
            }
            return;
        }
        *py = y0;
        for (int j = 0; j < rows; ++j) {
            if (cells[j] == 0) {
                bool s = true;
                for (int r = 0; r < rounds && s; ++r) {
                    Plane& pl = *round[r];
                    for (const auto& e : byPoint)
                        pl.matrix[e.first] = e.second->generate(pl.plane);
                    s = stable(pl, static_cast<std::size_t>(j));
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
