// The window's stability map for any grid size, its rows split over threads.
//
// The grid values are the window's (Stability): with the current value v of
// a parameter, the full width W and n grid values, the step is s = W / n, the
// lower end v - n * s / 2 is included and the upper end left out, and the
// value of column i (row j) is formed from the lower end by i (j) repeated
// additions of s, exactly as Stability forms them, so every bit agrees. A
// cell is stable as Stability marks it: the round trip of the chosen plane,
// or of both planes, formed factor by factor in the path's own order.
//
// The grid values are formed once, in that sequence, before any thread
// starts; the threads (this one and those of WorkerPool) then take chunks of
// rows in turn, each on its own copy of the beam path, and read the values
// of their rows; each chunk's round trips are formed by RoundTripKernel. No cell depends on
// another, so the marks are the same for every thread count. Memory is one
// byte per cell and the grid values, plus, per thread, a path and the
// matrices of the elements the two parameters change for one chunk.
//
// When a swept parameter belongs to an element that rewrites its own
// parameters while it forms its matrix (the curved interface zeroes its
// smaller tilt), or both axes name the same parameter, the value of each row
// depends on every cell before it: such a map is computed by one Stability
// on one thread.
#ifndef QUON_LIB_ANALYSIS_STABILITYGRID_H
#define QUON_LIB_ANALYSIS_STABILITYGRID_H

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/parameterref.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

class StabilityGrid {
public:
    struct Request {
        ParameterRef x, y;
        // Full widths of the sweeps in the parameters' own units, centred on
        // their current values; finite and > 0.
        double xWidth = 10.0, yWidth = 10.0;
        int nx = 300, ny = 300;  // grid values per axis, >= 1
        // x or y judges that plane's round trip alone; undefined (and any
        // other value) asks for both, as the window does.
        Q::beamPlane_ plane = Q::undefined;
        unsigned threads = 0;  // 0 = std::thread::hardware_concurrency()
        // Set from any thread once the map is no longer wanted: no thread
        // takes another chunk, and compute() answers none ("cancelled").
        // A map computed by one Stability (see above) runs to its end.
        const std::atomic<bool>* cancel = nullptr;
    };

    struct Result {
        int nx = 0, ny = 0;
        // The ends of the ranges: lower ends included, upper ends left out.
        double xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;
        std::vector<double> xValues, yValues;  // exactly the window's grid values
        // ny rows of nx cells, row 0 at the lower end of y; 1 = stable.
        std::vector<unsigned char> stable;

        bool at(int i, int j) const  // column i, row j
        {
            return stable[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx)
                          + static_cast<std::size_t>(i)] != 0;
        }
    };

    // The marks of Stability, cell by cell, for any thread count. None, with
    // one line in 'message', for a width that is not a finite number > 0, a
    // size below 1 or a grid of more than Stability::maxCells cells, a
    // parameter the setup does not have, or a setup that cannot become a
    // path, or a map cancelled before its end.
    static std::optional<Result> compute(const Setup& setup, const Request& request,
                                         std::string* message = nullptr);
};

#endif // QUON_LIB_ANALYSIS_STABILITYGRID_H
