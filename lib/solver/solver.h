// Finds the parameter values that give the beam a designer asks for
// (SolveProblem): every distinct solution in the bounds, each with the
// targets as achieved and their sensitivity to each variable.
//
// The search is a seeded multistart: the cost (the weighted least squares
// of the targets) is sampled on a Latin hypercube across the variables' box
// (and at the design's own values when they lie inside it); every sample
// without a better one close by starts a local search, NLopt's BOBYQA, so
// that each basin of the cost is polished once. Minima closer than 1e-4 of
// the box to one found before are the same solution. A point without a beam (an unstable cavity, one on the
// edge of stability, one short of the margin) costs a penalty that grows
// with its distance from the stable region, which leads the search back.
// The same problem and seed give the same answer.
//
// Every number is BeamAnalysis's, as the window shows it.
#ifndef QUON_LIB_SOLVER_SOLVER_H
#define QUON_LIB_SOLVER_SOLVER_H

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/design/designcommand.h"
#include "lib/design/setup.h"
#include "lib/solver/solveproblem.h"

class Solver {
public:
    struct Solution {
        // Per variable, its value (a move: the element's position, mm).
        std::vector<double> variables;
        // The parameters as they are set, "ELEMENT:PARAM" -> value, in
        // variable order (a tie lists each of its parameters, a move the
        // two propagations it changes).
        std::vector<std::pair<std::string, double>> values;
        // sqrt of the weighted sum of squared target errors, each in units
        // of its tolerance (or of the target value).
        double residual = 0.0;
        // Every target within its tolerance, with a beam and the margin.
        bool converged = false;
        // Target key -> the value achieved (for "w" the plane farther from
        // the target; for "round" wx - wy).
        std::vector<std::pair<std::string, double>> targets;
        // Target key -> variable key -> d(achieved) / d(variable), per unit
        // of the variable. A tie's derivative stands under each of its
        // parameters, a move's under "ELEMENT:position".
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> sensitivity;
    };

    struct Result {
        // At least one solution meets every target within its tolerance.
        bool converged = false;
        // The converged solutions by residual, or the best compromise alone.
        std::vector<Solution> solutions;
    };

    // Told the fraction done (0 to 1) after each start; answering false
    // cancels the search, which then returns what it found so far.
    using Progress = std::function<bool(double fraction)>;

    // None, with the reason in 'message', when the design cannot be
    // analysed (no path, an invalid wavelength), the problem has no
    // variable or no target, or an open path has no initial beam.
    static std::optional<Result> solve(const Setup& setup, const SolveProblem& problem,
                                       const Progress& progress = Progress(),
                                       std::string* message = nullptr);

    // The command that sets a solution's values: one step, "Apply Solution".
    static DesignCommand command(const Setup& setup, const Solution& solution);

    // {"converged": bool, "solutions": [{"values": {...}, "residual": number,
    // "converged": bool, "targets": {...}, "sensitivity": {...}}, ...]};
    // non-finite numbers as "inf", "-inf", "nan".
    static nlohmann::ordered_json toJson(const Result& result);
};

#endif // QUON_LIB_SOLVER_SOLVER_H
