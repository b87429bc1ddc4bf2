// The cost the solver minimises, of one point of a search or of a whole
// batch of them: the design as a path whose parameters the variables write
// in place, analysed as the window analyses it.
//
// A point's cost is the weighted least squares of its target errors, each
// in units of the target's tolerance (or of its value); a point without a
// beam (an unstable cavity, one on the edge of stability, one short of the
// margin, a target that cannot be read) costs kNoBeam times one plus how far
// its half traces lie outside the allowed region, which leads a search back.
//
// A batch (costs) forms the round trips of all its points at once with
// RoundTripKernel, bit for bit the path's own; only the points whose round
// trips have a beam are analysed, so every cost is the one cost(evaluate(x))
// gives.
#ifndef QUON_LIB_SOLVER_SOLVECOST_H
#define QUON_LIB_SOLVER_SOLVECOST_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/setup.h"
#include "lib/optics/beampath.h"
#include "lib/optics/q.h"
#include "lib/solver/solveproblem.h"

class SolveCost {
public:
    // The cost of a point without a beam, above any least-squares cost a
    // solution could have.
    static constexpr double kNoBeam = 1e12;

    struct Point {
        bool beam = false;               // every target could be read, within the margin
        double violation = 0.0;          // how far outside the stable region (half trace)
        std::vector<double> achieved;    // per target
        std::vector<double> errors;      // per target, in units of its scale (two for "w")
        std::vector<double> meanRadius;  // per target: (wx + wy) / 2 for "round", else 0
    };

    // Not ready(), with the reason in 'message', when the design has no
    // path, an invalid wavelength, an open path without an initial beam, or
    // a variable whose parameters the path lacks. 'problem' must outlive
    // this.
    SolveCost(const Setup& setup, const SolveProblem& problem, std::string* message);
    SolveCost(const SolveCost&) = delete;
    SolveCost& operator=(const SolveCost&) = delete;

    bool ready() const { return path != nullptr; }

    // The design's own value of variable k (a move: the element's position, mm).
    double current(std::size_t k) const;
    // The parameters as set for x, "ELEMENT:PARAM" -> value.
    std::vector<std::pair<std::string, double>> values(const std::vector<double>& x) const;
    // The keys a variable's sensitivity stands under.
    std::vector<std::string> variableKeys(std::size_t k) const;

    // The analysis of point x (one value per variable).
    Point evaluate(const std::vector<double>& x);
    double cost(const Point& point) const;
    bool withinTolerance(const Point& point) const;

    // cost(evaluate(x)) of every x, the round trips formed in batches.
    std::vector<double> costs(const std::vector<std::vector<double>>& xs);

private:
    struct Binding {
        std::vector<double*> tie;
        double* before = nullptr;
        double* after = nullptr;
        double beforeStart = 0.0;
        double afterStart = 0.0;
        double positionStart = 0.0;
    };

    void set(const std::vector<double>& x);
    // Adds one plane's round trip to the point: its violation, and no beam
    // where it is unstable or outside the margin.
    void judge(double halfTrace, bool stable, Point& point) const;

    const SolveProblem& problem;
    Setup base;
    std::unique_ptr<BeamPath> path;
    double lambda = 0.0;
    std::optional<Q> initial[2];
    double m2[2] = {1.0, 1.0};
    std::vector<Binding> bindings;
    // The elements the variables write, in path order, and every parameter
    // of theirs with its value as designed: restored before each point,
    // since an element may rewrite its own parameters as it generates (a
    // tilted surface keeps one angle), and a point's cost must not depend
    // on the points before it.
    std::vector<std::size_t> written;
    std::vector<std::pair<double*, double>> designed;
};

#endif // QUON_LIB_SOLVER_SOLVECOST_H
