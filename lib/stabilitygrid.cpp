#include "lib/stabilitygrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "lib/beampath.h"
#include "lib/matrixgenerator.h"
#include "lib/roundtrip.h"
#include "lib/stability.h"

namespace {

// One thread's share of the grid: chunks of rows taken in turn from a
// common counter, on a path of the thread's own. Chunks rather than one
// fixed share per thread: a thread that gets less of the processor (another
// program on the same core) then simply takes fewer chunks, and the map
// does not wait for it.
//
// Like Stability's sweep, every round trip multiplies the path's factors
// one by one, left to right, by the formula of GaussMatrix::operator*, as
// BeamPath::systemMatrix does: a point exactly on the edge of stability
// (|A + D| = 2, common with round values) is then judged as the path itself
// judges it. What is saved is the generation of element matrices: those the
// two parameters do not touch are formed once, those of the x parameter
// once per column, those of the y parameter once per row of the chunk, and
// the product of the unchanging factors in front of the first changing one
// once per chunk.
class Share {
public:
    Share(const BeamPath& original, const StabilityGrid::Request& request,
          const std::vector<double>& xValues, const std::vector<double>& yValues)
        : path(original), request(request), xValues(xValues), yValues(yValues)
    {
    }

    // Rows per chunk for a grid of 'rows' rows on 'threads' threads: some
    // eight chunks per thread, a multiple of four rows (see stable()); at
    // least 64, since every chunk forms the x elements' matrices of every
    // column anew, and at most 4096, so the y elements' matrices of a chunk
    // stay within a few hundred kilobytes.
    static int chunkRows(int rows, unsigned threads)
    {
        const long long even = rows / (8LL * threads);
        const long long chunk = std::min(4096LL, std::max(64LL, (even + 3) / 4 * 4));
        return static_cast<int>(chunk);
    }

    // Takes chunks from 'next' until the grid is done. False when a chunk's
    // tables could not be allocated; its rows are then unmarked.
    bool run(std::vector<unsigned char>& marks, std::atomic<int>& next, int chunk)
    {
        try {
            for (;;) {
                const int first = next.fetch_add(chunk);
                if (first >= request.ny)
                    return true;
                sweep(marks, first, std::min(request.ny, first + chunk));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    void sweep(std::vector<unsigned char>& marks, int first, int end)
    {
        firstRow = first;
        endRow = end;
        planes[0] = Plane();
        planes[1] = Plane();
        round[0] = round[1] = nullptr;
        rounds = 0;
        double* px = request.x.in(path);
        double* py = request.y.in(path);
        const RoundTrip trip(path.getConfiguration(), path.getElements());
        const std::size_t n = static_cast<std::size_t>(path.getElements());
        const std::size_t rows = static_cast<std::size_t>(endRow - firstRow);
        const bool want[2] = {request.plane != Q::y, request.plane != Q::x};

        enum Source { unchanging, perColumn, perRow, perPoint };
        std::vector<Source> source(n, unchanging);
        std::vector<std::size_t> rowSlot(n, 0);
        std::vector<MatrixGenerator*> rowElement;
        std::vector<std::pair<std::size_t, MatrixGenerator*>> byColumn, byPoint;
        for (std::size_t k = 0; k < n; ++k) {
            MatrixGenerator* e = path.getElement(static_cast<unsigned int>(k));
            const bool ownsX = k == request.x.element;
            const bool ownsY = k == request.y.element;
            if (ownsX == ownsY) {
                if (!ownsX)
                    continue;
                source[k] = perPoint;
                byPoint.emplace_back(k, e);
            } else if (ownsX) {
                source[k] = perColumn;
                byColumn.emplace_back(k, e);
            } else {
                source[k] = perRow;
                rowSlot[k] = rowElement.size();
                rowElement.push_back(e);
            }
        }

        for (int p = 0; p < 2; ++p) {
            Plane& pl = planes[p];
            pl.plane = p == 0 ? Q::x : Q::y;
            if (!want[p])
                continue;
            round[rounds++] = &pl;
            pl.matrix.resize(n);
            for (std::size_t k = 0; k < n; ++k)
                if (source[k] == unchanging)
                    pl.matrix[k] = path.getElement(static_cast<unsigned int>(k))->generate(pl.plane);
            pl.rowStep = rowElement.size();
            pl.rowMatrix.resize(rows * pl.rowStep);
            for (std::size_t j = 0; pl.rowStep > 0 && j < rows; ++j) {
                *py = yValues[static_cast<std::size_t>(firstRow) + j];
                for (std::size_t r = 0; r < pl.rowStep; ++r)
                    pl.rowMatrix[j * pl.rowStep + r] = rowElement[r]->generate(pl.plane);
            }
            int f = 0;
            for (; f < trip.factors(); ++f) {
                const std::size_t k = static_cast<std::size_t>(trip.element(f));
                if (source[k] != unchanging)
                    break;
                pl.lead = pl.lead * pl.matrix[k];
            }
            for (; f < trip.factors(); ++f) {
                const std::size_t k = static_cast<std::size_t>(trip.element(f));
                if (source[k] == perRow)
                    pl.factor.push_back(Factor{pl.rowMatrix.data() + rowSlot[k], ~std::size_t(0)});
                else
                    pl.factor.push_back(Factor{&pl.matrix[k], 0});
            }
        }

        const std::size_t nx = static_cast<std::size_t>(request.nx);
        for (std::size_t i = 0; i < nx; ++i) {
            *px = xValues[i];
            for (Plane* pl : round)
                if (pl)
                    for (const auto& e : byColumn)
                        pl->matrix[e.first] = e.second->generate(pl->plane);
            unsigned char* cell = marks.data() + static_cast<std::size_t>(firstRow) * nx + i;
            std::size_t j = 0;
            if (byPoint.empty()) {
                // Four rows at a time while there are four; the y round trip
                // only where some x round trip is stable, as the window's
                // map forms it only there (a mark needs both).
                for (; j + 4 <= rows; j += 4) {
                    bool s[4];
                    stable(*round[0], j, s);
                    if (rounds > 1 && (s[0] || s[1] || s[2] || s[3])) {
                        bool t[4];
                        stable(*round[1], j, t);
                        for (int l = 0; l < 4; ++l)
                            s[l] = s[l] && t[l];
                    }
                    for (std::size_t l = 0; l < 4; ++l)
                        cell[(j + l) * nx] = s[l];
                }
            }
            for (; j < rows; ++j) {
                bool s = true;
                for (int r = 0; r < rounds && s; ++r) {
                    Plane& pl = *round[r];
                    if (!byPoint.empty()) {
                        *py = yValues[static_cast<std::size_t>(firstRow) + j];
                        for (const auto& e : byPoint)
                            pl.matrix[e.first] = e.second->generate(pl.plane);
                    }
                    s = stable(pl, j);
                }
                cell[j * nx] = s;
            }
        }
    }

    // A factor of the round trip: its matrix at chunk row j is at
    // first[(j * rowStep) & mask]; the mask keeps the row offset for the
    // elements tabled per row and clears it for all others.
    struct Factor {
        const GaussMatrix* first;
        std::size_t mask;
    };

    struct Plane {
        Q::beamPlane_ plane = Q::x;
        GaussMatrix lead = GaussMatrix(1, 0, 0, 1, 0);
        std::vector<GaussMatrix> matrix;     // per element index
        std::vector<GaussMatrix> rowMatrix;  // per chunk row and y element
        std::size_t rowStep = 0;
        std::vector<Factor> factor;  // after the lead, left to right
    };

    static bool stable(const Plane& pl, std::size_t j)
    {
        GaussMatrix m = pl.lead;
        const std::size_t row = j * pl.rowStep;
        for (const Factor& f : pl.factor)
            m = m * f.first[row & f.mask];
        return m.isStable();
    }

    // Rows j to j + 3 at once, two rows in each lane pair of doubles: the
    // round trips of two rows are formed by the same vector instructions,
    // and the two pairs are independent chains whose products fill each
    // other's waits. Each lane is the formula of GaussMatrix::operator* and
    // isStable operand for operand, in IEEE arithmetic without fused
    // multiply-adds (the build forbids them), so every bit equals that of a
    // row formed alone.
    typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));

    struct Chain {
        Lanes A, B, C, D;

        explicit Chain(const GaussMatrix& lead)
            : A{lead.A, lead.A}, B{lead.B, lead.B}, C{lead.C, lead.C}, D{lead.D, lead.D}
        {
        }

        void times(const GaussMatrix& m, const GaussMatrix& n)
        {
            const Lanes mA = {m.A, n.A};
            const Lanes mB = {m.B, n.B};
            const Lanes mC = {m.C, n.C};
            const Lanes mD = {m.D, n.D};
            const Lanes a = A * mA + B * mC;
            const Lanes b = A * mB + B * mD;
            const Lanes c = C * mA + D * mC;
            const Lanes d = C * mB + D * mD;
            A = a;
            B = b;
            C = c;
            D = d;
        }

        void marks(bool* out) const
        {
            const Lanes two = {2.0, 2.0};
            const Lanes four = {4.0, 4.0};
            const Lanes x = (A + D + two) / four;
            out[0] = x[0] >= 0.0 && x[0] <= 1.0;
            out[1] = x[1] >= 0.0 && x[1] <= 1.0;
        }
    };

    static void stable(const Plane& pl, std::size_t j, bool* marks)
    {
        Chain low(pl.lead), high(pl.lead);
        const std::size_t row[4] = {j * pl.rowStep, (j + 1) * pl.rowStep, (j + 2) * pl.rowStep,
                                    (j + 3) * pl.rowStep};
        for (const Factor& f : pl.factor) {
            low.times(f.first[row[0] & f.mask], f.first[row[1] & f.mask]);
            high.times(f.first[row[2] & f.mask], f.first[row[3] & f.mask]);
        }
        low.marks(marks);
        high.marks(marks + 2);
    }

    BeamPath path;
    const StabilityGrid::Request& request;
    const std::vector<double>& xValues;
    const std::vector<double>& yValues;
    int firstRow = 0;
    int endRow = 0;
    Plane planes[2];
    Plane* round[2] = {nullptr, nullptr};
    int rounds = 0;
};

// The grid values as Stability forms them: the lower end, then repeated
// additions of the step.
std::vector<double> gridValues(double centre, double width, int count, double& from, double& to)
{
    const double step = width / count;
    from = centre - count * step / 2;
    to = count * step * 1.0 + centre - count * step / 2;
    std::vector<double> values(static_cast<std::size_t>(count));
    double v = from;
    for (double& value : values) {
        value = v;
        v = v + step;
    }
    return values;
}

bool rewritesItself(const BeamPath& path, std::size_t element)
{
    const MatrixGenerator* e = path.getElement(static_cast<unsigned int>(element));
    return e && e->getType() == MatrixGenerator::curvedInterface;
}

} // namespace

std::optional<StabilityGrid::Result> StabilityGrid::compute(const Setup& setup, const Request& request,
                                                           std::string* message)
{
    auto refuse = [message](std::string why) -> std::optional<Result> {
        if (message)
            *message = std::move(why);
        return std::nullopt;
    };
    for (const double width : {request.xWidth, request.yWidth})
        if (!(width > 0.0) || !std::isfinite(width))
            return refuse("the width of a sweep must be a positive number");
    if (request.nx < 1 || request.ny < 1)
        return refuse("the map needs at least one grid value per axis");
    if (static_cast<long long>(request.nx) * request.ny > Stability::maxCells)
        return refuse("a map of " + std::to_string(request.nx) + " x " + std::to_string(request.ny)
                      + " cells is larger than the " + std::to_string(Stability::maxCells)
                      + " cells a map may hold");
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path)
        return refuse(why);
    if (!RoundTrip(path->getConfiguration(), path->getElements()).known())
        return refuse("the design's configuration is none of linear, ring and open");
    if (path->getConfiguration() == BeamPath::open)
        return refuse("an open path has no round trip, so no stability map");
    double* px = request.x.in(*path);
    double* py = request.y.in(*path);
    if (!px || !py)
        return refuse("the design has no parameter " + (px ? request.y : request.x).text(setup));

    Result result;
    try {
        result.nx = request.nx;
        result.ny = request.ny;
        result.xValues = gridValues(*px, request.xWidth, request.nx, result.xFrom, result.xTo);
        result.yValues = gridValues(*py, request.yWidth, request.ny, result.yFrom, result.yTo);
        result.stable.assign(static_cast<std::size_t>(request.nx) * request.ny, 0);

        if (px == py || rewritesItself(*path, request.x.element)
            || rewritesItself(*path, request.y.element)) {
            // Each value is formed from what the elements left of the one
            // before: only the window's own sequence of cells gives them.
            Stability map(request.nx, request.ny);
            map.set(px, py, request.xWidth, request.yWidth, path.get());
            map.generate(request.plane);
            for (int j = 0; j < request.ny; ++j)
                for (int i = 0; i < request.nx; ++i)
                    result.stable[static_cast<std::size_t>(j) * request.nx + i] = map.getResult(i, j);
            return result;
        }

        unsigned threads = request.threads ? request.threads : std::thread::hardware_concurrency();
        threads = std::max(1u, std::min(threads, static_cast<unsigned>(request.ny)));
        const int chunk = Share::chunkRows(request.ny, threads);
        threads = std::min(threads, static_cast<unsigned>((request.ny + chunk - 1) / chunk));
        std::vector<std::unique_ptr<Share>> shares;
        for (unsigned t = 0; t < threads; ++t)
            shares.emplace_back(new Share(*path, request, result.xValues, result.yValues));
        // Share t reports into done[t]. This thread takes share 0; should no
        // other thread start, it takes every chunk itself.
        std::atomic<int> next(0);
        std::unique_ptr<bool[]> done(new bool[shares.size()]());
        std::vector<std::thread> workers;
        workers.reserve(shares.size());
        for (std::size_t t = 1; t < shares.size(); ++t) {
            try {
                Share* share = shares[t].get();
                bool* ok = &done[t];
                std::vector<unsigned char>* marks = &result.stable;
                workers.emplace_back([share, ok, marks, &next, chunk] { *ok = share->run(*marks, next, chunk); });
            } catch (const std::system_error&) {
                break;
            }
        }
        done[0] = shares[0]->run(result.stable, next, chunk);
        for (std::thread& w : workers)
            w.join();
        if (std::all_of(done.get(), done.get() + workers.size() + 1, [](bool b) { return b; }))
            return result;
    } catch (const std::bad_alloc&) {
    }
    return refuse("not enough memory for a map of " + std::to_string(request.nx) + " x "
                  + std::to_string(request.ny) + " cells");
}
