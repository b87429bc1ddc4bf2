/*
 * Searches the box spanned by the variables' ranges for designs that meet the targets, and turns
 * what it finds into an edit command or JSON. The search runs in unit coordinates, 0 to 1 per
 * variable: seeded samples are costed in a batch, the best ones that stand apart become starting
 * points, and a derivative-free local search polishes them one by one. Minima that coincide are
 * merged, then analysed once more for their residual, achieved values and sensitivities. One
 * SolveCost serves all these steps, and the random numbers come from the problem's seed, so the
 * order of the draws is part of the result.
 */
#include "lib/solver/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlopt.hpp>

#include "lib/analysis/analysisreport.h"
#include "lib/design/parameterref.h"
#include "lib/solver/solvecost.h"

namespace {

using Quantity = SolveProblem::Quantity;
// Two minima closer than this, in units of each variable's range, are one.
constexpr double kSameSolution = 1e-4;

// Reproducible uniform numbers in [0, 1) from a seed (SplitMix64), the same
// on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    double uniform()
    {
        // Unsigned arithmetic wraps by definition, so the state may overflow without harm.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly. The largest result is 1 -
        // 2^-53, so 1 itself never comes out and an index scaled from it stays in range.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state;
};

struct Found {
    std::vector<double> u;  // in units of the box, 0 to 1
    double cost = 0.0;
};

nlohmann::ordered_json number(double v)
{
    return AnalysisReport::number(v);
}

} // namespace

// None means the problem could not be posed, with the reason in 'message'. A search that misses
// the targets still returns a Result, with converged false. The scaling divides by each variable's
// range, so every variable needs lo < hi, as the parsers ensure.
std::optional<Solver::Result> Solver::solve(const Setup& setup, const SolveProblem& problem,
                                            const Progress& progress, std::string* message)
{
    if (problem.variables.empty() || problem.targets.empty()) {
        if (message)
            *message = problem.variables.empty() ? "there is nothing to vary" : "there is no target";
        return std::nullopt;
    }
    // Two variables writing one parameter would overwrite each other (two
    // moves sharing a propagation, a move and a tie on its gap).
    {
        // The named copy only serves the message below; the comparison itself uses element
        // indices.
        Setup named = setup;
        named.nameUnnamed();
        std::vector<std::pair<std::size_t, std::string>> written;
        for (const SolveProblem::Variable& v : problem.variables) {
            std::vector<std::pair<std::size_t, std::string>> mine;
            if (v.moved) {
                // A move changes the lengths on both sides of its element. Moves of elements 1 and
                // 3 would both claim "d" of element 2, and the second is refused.
                mine.emplace_back(*v.moved - 1, "d");
                mine.emplace_back(*v.moved + 1, "d");
            } else {
                for (const ParameterRef& ref : v.tie)
                    mine.emplace_back(ref.element, ref.parameter);
            }
            // Entries are added to 'written' while 'mine' is walked, so a parameter listed twice
            // in one tie is refused as well.
            for (const auto& w : mine) {
                if (std::find(written.begin(), written.end(), w) != written.end()) {
                    if (message)
                        *message = "two variables change " + ParameterRef{w.first, w.second}.text(named)
                                   + ": give each parameter to one variable";
                    return std::nullopt;
                }
                written.push_back(w);
            }
        }
    }
    SolveCost evaluator(setup, problem, message);
    if (!evaluator.ready())
        return std::nullopt;

    const std::size_t d = problem.variables.size();
    std::vector<double> lo(d), span(d);
    for (std::size_t k = 0; k < d; ++k) {
        lo[k] = problem.variables[k].lo;
        span[k] = problem.variables[k].hi - problem.variables[k].lo;
    }
    // Maps unit coordinates to the variables' own units: with lo 10 and span 20, u = 0.25 gives
    // 15. The clamp keeps a coordinate that rounding pushed past an edge inside the range.
    auto toX = [&](const std::vector<double>& u) {
        std::vector<double> x(d);
        for (std::size_t k = 0; k < d; ++k)
            x[k] = lo[k] + span[k] * std::clamp(u[k], 0.0, 1.0);
        return x;
    };

    // The global phase samples the box on a Latin hypercube (each variable's
    // range cut in as many strata as there are samples, each stratum used
    // once, in a seeded order), plus the design as it stands when it lies
    // in the box. A local search starts from every sample that no better
    // sample lies close to (the idea of multi-level single linkage), the
    // best first: each basin of the cost gets its own start.
    const std::size_t samples = std::min<std::size_t>(64 * d, 512);
    Random random(problem.seed);
    std::vector<std::vector<double>> sample(samples, std::vector<double>(d));
    for (std::size_t k = 0; k < d; ++k) {
        std::vector<std::size_t> strata(samples);
        for (std::size_t i = 0; i < samples; ++i)
            strata[i] = i;
        // A Fisher-Yates shuffle, made afresh for each variable so that their strata pair up at
        // random. uniform() stays below 1, which keeps the index below i.
        for (std::size_t i = samples; i > 1; --i)
            std::swap(strata[i - 1], strata[static_cast<std::size_t>(random.uniform() * static_cast<double>(i))]);
        // The second draw places the sample within its stratum: stratum 10 of 64 with a draw of
        // 0.5 gives 10.5 / 64, about 0.164.
        for (std::size_t i = 0; i < samples; ++i)
            sample[i][k] = (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(samples);
    }
    std::vector<double> own(d);
    bool ownInside = true;
    for (std::size_t k = 0; k < d; ++k) {
        own[k] = (evaluator.current(k) - lo[k]) / span[k];
        // One variable outside its range is enough to leave the present design out; clamping it
        // would sample a different design.
        ownInside = ownInside && own[k] >= 0.0 && own[k] <= 1.0;
    }
    if (ownInside)
        sample.push_back(own);
    std::vector<std::vector<double>> sampleX(sample.size());
    for (std::size_t i = 0; i < sample.size(); ++i)
        sampleX[i] = toX(sample[i]);
    const std::vector<double> sampleCost = evaluator.costs(sampleX);
    std::vector<std::size_t> order(sample.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps samples of equal cost in the order they were drawn, so the choice of
    // starts is repeatable. Points without a beam, at kNoBeam or more, go to the back, those least
    // far outside the stable region first.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sampleCost[a] < sampleCost[b]; });
    // Close: within two strata in every variable.
    const double reach = 2.0 / std::pow(static_cast<double>(samples), 1.0 / static_cast<double>(d));
    // Bounds the cost of the local phase; the candidates come best first, so the ones cut off are
    // the worst.
    constexpr std::size_t maxStarts = 32;
    std::vector<std::vector<double>> u0;
    for (std::size_t rank = 0; rank < order.size() && u0.size() < maxStarts; ++rank) {
        const std::vector<double>& candidate = sample[order[rank]];
        bool dominated = false;
        for (std::size_t better = 0; better < rank && !dominated; ++better) {
            // Samples of equal cost do not suppress one another. The first in order has nothing
            // before it, so there is at least one start.
            if (!(sampleCost[order[better]] < sampleCost[order[rank]]))
                continue;
            double distance = 0.0;
            // Distance is the largest difference in a single variable, so "close" means close in
            // all of them.
            for (std::size_t k = 0; k < d; ++k)
                distance = std::max(distance, std::fabs(sample[order[better]][k] - candidate[k]));
            dominated = distance < reach;
        }
        if (!dominated)
            u0.push_back(candidate);
    }

    // Polishing stops once every target is a hundredth of its tolerance off.
    double stop = 0.0;
    // Builds the stopping cost in the same units as the cost itself: weight times the squared
    // error over its scale. A typed tolerance is its own scale, so such a target adds 1e-4 at
    // weight 1. Without one, a value of 0.25 has the tolerance 2.5e-7 and the scale 0.25, a share
    // of 1e-8, and adds 1e-16.
    for (const SolveProblem::Target& t : problem.targets) {
        const double tolerance = t.tolerance ? *t.tolerance : SolveProblem::defaultTolerance(t);
        const double scale = t.tolerance ? *t.tolerance : std::max(std::fabs(t.value), 1e-3);
        // "round" without a tolerance is scaled by the radius and held to a
        // millionth of it.
        const double share = t.quantity == Quantity::round && !t.tolerance ? 0.01 * 1e-6 : 0.01 * tolerance / scale;
        // "w" counts twice because it contributes two errors, one per plane.
        stop += (t.quantity == Quantity::w ? 2.0 : 1.0) * t.weight * share * share;
    }

    // NLopt calls back through a plain function and a data pointer, so the state travels in this
    // struct. It has to outlive the local searches below. The unnamed gradient argument can be
    // ignored because BOBYQA uses no derivatives.
    struct Context {
        SolveCost* evaluator;
        std::vector<double> lo, span;
        static double cost(const std::vector<double>& u, std::vector<double>&, void* data)
        {
            Context& c = *static_cast<Context*>(data);
            std::vector<double> x(u.size());
            for (std::size_t k = 0; k < u.size(); ++k)
                x[k] = c.lo[k] + c.span[k] * std::clamp(u[k], 0.0, 1.0);
            return c.evaluator->cost(c.evaluator->evaluate(x));
        }
    } context{&evaluator, lo, span};

    // NLopt has a random generator of its own, apart from 'random', so it is given the seed too.
    nlopt::srand(problem.seed);
    std::vector<Found> found;
    for (std::size_t s = 0; s < u0.size(); ++s) {
        nlopt::opt local(nlopt::LN_BOBYQA, static_cast<unsigned>(d));
        local.set_lower_bounds(0.0);
        local.set_upper_bounds(1.0);
        // Coordinates run from 0 to 1, so this is 1e-13 of each variable's range, whatever its
        // unit.
        local.set_xtol_abs(1e-13);
        local.set_stopval(stop);
        // Caps a search that reaches neither the stopping cost nor the step tolerance: two
        // variables allow 400 evaluations per start.
        local.set_maxeval(static_cast<int>(150 * d + 100));
        // BOBYQA needs a first step below half the box.
        local.set_initial_step(std::min(reach / 2.0, 0.25));
        local.set_min_objective(&Context::cost, &context);
        std::vector<double> u = u0[s];
        double cost = SolveCost::kNoBeam;
        try {
            // Both arguments are written in place. After an exception the cost is computed again
            // from u, so that the pair stored below belongs together.
            local.optimize(u, cost);
        } catch (const std::exception&) {
            // A roundoff-limited or failed run keeps the best point it had.
            cost = Context::cost(u, u, &context);
        }
        // Not-a-number or infinite costs are dropped here, before they could upset the comparisons
        // and the sort. A point without a beam has a finite cost and stays in as a possible
        // closest miss.
        if (std::isfinite(cost)) {
            bool known = false;
            for (Found& f : found) {
                double distance = 0.0;
                for (std::size_t k = 0; k < d; ++k)
                    distance = std::max(distance, std::fabs(f.u[k] - u[k]));
                // For a range of 10 mm this joins minima less than 0.001 mm apart. The cheaper one
                // replaces the other in its place, so the list keeps one entry for the pair.
                if (distance < kSameSolution) {
                    known = true;
                    if (cost < f.cost)
                        f = Found{u, cost};
                    break;
                }
            }
            if (!known)
                found.push_back(Found{u, cost});
        }
        // Returning false from 'progress' ends the search early but keeps the minima found so far,
        // which are still analysed below. The call follows a completed start, so at least one has
        // been run.
        if (progress && !progress(static_cast<double>(s + 1) / static_cast<double>(u0.size())))
            break;
    }

    Result result;
    std::vector<Solution> all;
    for (const Found& f : found) {
        Solution solution;
        solution.variables = toX(f.u);
        const SolveCost::Point point = evaluator.evaluate(solution.variables);
        // The root of the weighted sum of squares, which puts the residual back in units of the
        // targets' scales.
        solution.residual = std::sqrt(evaluator.cost(point));
        solution.converged = evaluator.withinTolerance(point);
        solution.values = evaluator.values(solution.variables);
        for (std::size_t i = 0; i < problem.targets.size(); ++i)
            solution.targets.emplace_back(problem.targets[i].key, point.achieved[i]);
        // Central differences, a millionth of each range wide, kept in the box.
        for (std::size_t i = 0; i < problem.targets.size(); ++i)
            solution.sensitivity.push_back({problem.targets[i].key, {}});
        // The rows were created in target order above, so sensitivity[i] belongs to targets[i]
        // while the variables are stepped one at a time.
        for (std::size_t k = 0; k < d; ++k) {
            const double h = 1e-6 * span[k];
            std::vector<double> up = solution.variables;
            std::vector<double> down = solution.variables;
            // At an edge of the box one side is cut off, so the slope divides by the step actually
            // taken. For a range of 0 to 10, h is 1e-5: inside, up and down lie 2e-5 apart, but at
            // x = 10 only 1e-5.
            up[k] = std::min(up[k] + h, lo[k] + span[k]);
            down[k] = std::max(down[k] - h, lo[k]);
            const SolveCost::Point a = evaluator.evaluate(up);
            const SolveCost::Point b = evaluator.evaluate(down);
            for (std::size_t i = 0; i < problem.targets.size(); ++i) {
                const double slope = (a.achieved[i] - b.achieved[i]) / (up[k] - down[k]);
                // The parameters of a tie move together, so the one slope is entered under each of
                // the variable's keys.
                for (const std::string& key : evaluator.variableKeys(k))
                    solution.sensitivity[i].second.emplace_back(key, slope);
            }
        }
        all.push_back(std::move(solution));
    }
    // Sorting before the split below puts the converged solutions best first and makes all.front()
    // the closest miss.
    std::sort(all.begin(), all.end(),
              [](const Solution& a, const Solution& b) { return a.residual < b.residual; });
    for (Solution& s : all)
        if (s.converged)
            result.solutions.push_back(s);
    result.converged = !result.solutions.empty();
    // Without a converged solution only the nearest one is handed back, marked as not converged by
    // its own flag. If no start gave a finite cost, the list stays empty.
    if (!result.converged && !all.empty())
        result.solutions.push_back(all.front());
    return result;
}

// The values are keyed by "ELEMENT:PARAM" text and looked up again in 'setup', which should
// therefore be the design that was solved. A key that does not resolve there is left out of the
// batch.
DesignCommand Solver::command(const Setup& setup, const Solution& solution)
{
    DesignCommand::Batch batch{"Apply Solution", {}};
    for (const auto& value : solution.values)
        if (const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, value.first))
            batch.commands.push_back(DesignCommand::SetParameter{ref->element, ref->parameter, value.second});
    return batch;
}

// The ordered JSON type keeps keys in the order they are inserted, so variables and targets appear
// in the problem's own order. "solutions" is written even when it is empty, so a reader can rely
// on the array being there.
nlohmann::ordered_json Solver::toJson(const Result& result)
{
    using Json = nlohmann::ordered_json;
    Json doc = Json::object();
    doc["converged"] = result.converged;
    Json solutions = Json::array();
    for (const Solution& s : result.solutions) {
        Json j = Json::object();
        j["values"] = Json::object();
        for (const auto& v : s.values)
            j["values"][v.first] = number(v.second);
        j["residual"] = number(s.residual);
        j["converged"] = s.converged;
        j["targets"] = Json::object();
        for (const auto& t : s.targets)
            j["targets"][t.first] = number(t.second);
        j["sensitivity"] = Json::object();
        for (const auto& t : s.sensitivity) {
            Json row = Json::object();
            for (const auto& v : t.second)
                row[v.first] = number(v.second);
            j["sensitivity"][t.first] = std::move(row);
        }
        solutions.push_back(std::move(j));
    }
    doc["solutions"] = std::move(solutions);
    return doc;
}
