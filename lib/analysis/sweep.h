// One parameter of a design over many values: per value, the half trace and
// the stability of the system matrix of both planes and the radius of the
// beam at the reference plane, the numbers a scripted scan of a cavity
// needs (quon-cli's `sweep`, the Python module's Setup.sweep).
//
// Every value gives exactly the numbers of the design with that value typed
// in: the system matrix of BeamPath::systemMatrix (the same factors, in the
// same order and grouping, multiplied by the formula of GaussMatrix's
// operator*), and the beam radius BeamAnalysis reports. The values are
// evaluated in batches by RoundTripKernel, several values per vector
// instruction, and spread over the threads of WorkerPool; neither changes a
// single bit of any result.
//
// Units: the swept parameter in its own unit, beam radii in mm.
#ifndef QUON_LIB_ANALYSIS_SWEEP_H
#define QUON_LIB_ANALYSIS_SWEEP_H

#include <optional>
#include <string>
#include <vector>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"

class Sweep {
public:
    struct Result {
        // The values as given, and per value:
        std::vector<double> value;
        // (A + D) / 2 of each plane's system matrix (round trip of a cavity,
        // single pass of an open path).
        std::vector<double> halfTraceX, halfTraceY;
        // The beam radius at the reference plane in front of element 0, mm:
        // for a cavity the eigen beam of a plane whose round trip is stable
        // (the radius BeamReading reads), for an open path the initial beam
        // of the setup; not-a-number where the plane has no beam, the edge
        // of stability included.
        std::vector<double> wX, wY;
        // GaussMatrix::isStable of each plane's system matrix, 1 or 0.
        std::vector<unsigned char> stableX, stableY;
        // With Extras::radiusAt: the real beam radius entering that element,
        // mm, as BeamAnalysis reads its Element::qIn (sqrt(M^2) times the
        // embedded Gaussian's); not-a-number where the plane has no beam.
        // Empty otherwise.
        std::vector<double> wAtX, wAtY;
        // With Extras::gouy: the round-trip Gouy phase of each plane as
        // BeamAnalysis::gouyPhase gives it, degrees in [0, 360);
        // not-a-number where the round trip is not stable and for an open
        // path (one pass has no round trip). Empty otherwise.
        std::vector<double> gouyX, gouyY;
    };

    // What a sweep computes beyond the numbers every sweep has, on request:
    // a plot against the parameter shows one quantity, and a batch of
    // scripted scans should not pay for the others.
    struct Extras {
        // Index, in path order, of the element in front of which wAtX and
        // wAtY are read; none for no such radius.
        std::optional<std::size_t> radiusAt;
        bool gouy = false;
    };

    // Evaluates the setup at every value of the parameter, in the order
    // given; any double is a value (non-finite ones flow on). threads 0 uses
    // every core; small sweeps use fewer threads than asked for. None, with
    // the reason in 'message', when the setup cannot become a path, the
    // parameter is not in it, or the wavelength is not a positive finite
    // number of micrometres. Touches no process-wide state, so several
    // sweeps may run at once.
    static std::optional<Result> run(const Setup& setup, const ParameterRef& parameter,
                                     const std::vector<double>& values, unsigned threads = 0,
                                     std::string* message = nullptr);
    // The same with the extras asked for; none also when radiusAt is not an
    // element of the path.
    static std::optional<Result> run(const Setup& setup, const ParameterRef& parameter,
                                     const std::vector<double>& values, const Extras& extras,
                                     unsigned threads = 0, std::string* message = nullptr);
};

#endif // QUON_LIB_ANALYSIS_SWEEP_H
