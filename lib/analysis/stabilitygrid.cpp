#include "lib/analysis/stabilitygrid.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <memory>
#include <new>
#include <thread>
#include <utility>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/roundtrip.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/workerpool.h"

namespace {

// One thread's share of the grid: chunks of rows taken in turn from a
// common counter, on a path of the thread's own. Chunks rather than one
// fixed share per thread: a thread that gets less of the processor (another
// program on the same core) then simply takes fewer chunks, and the map
// does not wait for it.
//
// Like Stability's sweep, every round trip is formed by RoundTripKernel,
// bit for bit as BeamPath::systemMatrix forms it: a point exactly on the
// edge of stability (|A + D| = 2, common with round values) is then judged
// as the path itself judges it. What is saved is the generation of element matrices: those the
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

    // Rows per chunk for a grid of 'rows' rows on 'threads' threads: up to
    // eight chunks per thread, nearly as many for every thread (a chunk left
    // over would keep one thread at work while the others wait: 300 rows in
    // chunks of 64 gave one of two threads three fifths of the map), a
    // multiple of four rows; at least 64, since every chunk forms the x
    // elements' matrices of every column anew (a grid of fewer rows than
    // that per thread runs on fewer threads), and at most 4096, so the y
    // elements' matrices of a chunk stay within a few hundred kilobytes.
    static int chunkRows(int rows, unsigned threads)
    {
        const long long perThread = std::clamp(rows / (64LL * threads), 1LL, 8LL);
        const long long chunks = perThread * threads;
        const long long even = (rows + chunks - 1) / chunks;
        return static_cast<int>(std::min(4096LL, std::max(64LL, (even + 3) / 4 * 4)));
    }

    // Takes chunks from 'next' until the grid is done or cancelled. False when a chunk's
    // tables could not be allocated; its rows are then unmarked.
    bool run(std::vector<unsigned char>& marks, std::atomic<int>& next, int chunk)
    {
        try {
            for (;;) {
                if (request.cancel && request.cancel->load(std::memory_order_relaxed))
                    return true;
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
        double* px = request.x.in(path);
        double* py = request.y.in(path);
        const std::size_t n = static_cast<std::size_t>(path.getElements());
        const std::size_t rows = static_cast<std::size_t>(end - first);
        const bool want[2] = {request.plane != Q::y, request.plane != Q::x};

        std::vector<RoundTripKernel::Source> source(n, RoundTripKernel::fixed);
        std::vector<std::pair<std::size_t, MatrixGenerator*>> byColumn, byRow, byPoint;
        for (std::size_t k = 0; k < n; ++k) {
            MatrixGenerator* e = path.getElement(static_cast<unsigned int>(k));
            const bool ownsX = k == request.x.element;
            const bool ownsY = k == request.y.element;
            if (ownsX == ownsY) {
                if (!ownsX)
                    continue;
                source[k] = RoundTripKernel::shared;
                byPoint.emplace_back(k, e);
            } else if (ownsX) {
                source[k] = RoundTripKernel::shared;
                byColumn.emplace_back(k, e);
            } else {
                source[k] = RoundTripKernel::perVariant;
                byRow.emplace_back(k, e);
            }
        }

        // The round trips judged, x before y, one variant per chunk row.
        std::vector<std::unique_ptr<RoundTripKernel>> round;
        for (int p = 0; p < 2; ++p) {
            const Q::beamPlane_ plane = p == 0 ? Q::x : Q::y;
            if (!want[p])
                continue;
            round.emplace_back(new RoundTripKernel(path, plane, source, rows));
            for (std::size_t j = 0; !byRow.empty() && j < rows; ++j) {
                *py = yValues[static_cast<std::size_t>(first) + j];
                for (const auto& e : byRow)
                    round.back()->setVariant(j, e.first, e.second->generate(plane));
            }
        }
        column.resize(rows);

        const std::size_t nx = static_cast<std::size_t>(request.nx);
        for (std::size_t i = 0; i < nx; ++i) {
            *px = xValues[i];
            for (const std::unique_ptr<RoundTripKernel>& kernel : round)
                for (const auto& e : byColumn)
                    kernel->setShared(e.first, e.second->generate(kernel->plane()));
            unsigned char* cell = marks.data() + static_cast<std::size_t>(first) * nx + i;
            if (byPoint.empty()) {
                // The y round trip only where some x round trip is stable,
                // as the window's map forms it only there (a mark needs
                // both).
                round[0]->stable(0, rows, column.data());
                if (round.size() > 1)
                    round[1]->stable(0, rows, column.data(), column.data());
                for (std::size_t j = 0; j < rows; ++j)
                    cell[j * nx] = column[j];
                continue;
            }
            for (std::size_t j = 0; j < rows; ++j) {
                bool s = true;
                for (std::size_t r = 0; r < round.size() && s; ++r) {
                    RoundTripKernel& kernel = *round[r];
                    *py = yValues[static_cast<std::size_t>(first) + j];
                    for (const auto& e : byPoint)
                        kernel.setShared(e.first, e.second->generate(kernel.plane()));
                    s = kernel.product(j).isStable();
                }
                cell[j * nx] = s;
            }
        }
    }

    BeamPath path;
    const StabilityGrid::Request& request;
    const std::vector<double>& xValues;
    const std::vector<double>& yValues;
    std::vector<unsigned char> column;  // marks of one column's rows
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
        return refuse("the design's configuration is none of " + PathConfiguration::wordList("", " and "));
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
        // Share t reports into done[t]; the pool runs the shares on its
        // workers and this thread, and returns when every one has ended.
        std::atomic<int> next(0);
        std::unique_ptr<bool[]> done(new bool[shares.size()]());
        std::vector<unsigned char>& marks = result.stable;
        WorkerPool::shared().run(static_cast<unsigned>(shares.size()), [&](unsigned t) {
            done[t] = shares[t]->run(marks, next, chunk);
        });
        if (request.cancel && request.cancel->load())
            return refuse("the map was cancelled");
        if (std::all_of(done.get(), done.get() + shares.size(), [](bool b) { return b; }))
            return result;
    } catch (const std::bad_alloc&) {
    }
    return refuse("not enough memory for a map of " + std::to_string(request.nx) + " x "
                  + std::to_string(request.ny) + " cells");
}
