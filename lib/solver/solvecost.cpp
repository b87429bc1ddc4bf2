/*
 * Prices candidate values for the variables of a solve. The constructor builds a path from the
 * setup and binds each variable to parameters inside it; set() writes a candidate there,
 * evaluate() analyses the path into a Point, and cost() and withinTolerance() judge that Point.
 * costs() prices many candidates and uses the round-trip kernel to spare those without a beam the
 * full analysis. Candidates share the one path, so calls that set it must not overlap. A failed
 * construction leaves no path, and then nothing may be evaluated.
 */
#include "lib/solver/solvecost.h"

#include <algorithm>
#include <cmath>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/design/parameterref.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"

namespace {

using Quantity = SolveProblem::Quantity;
// Points per batch of the kernel: several vector steps, the tables in L1.
constexpr std::size_t kBatch = 64;

} // namespace

SolveCost::SolveCost(const Setup& setup, const SolveProblem& problem, std::string* message)
    : problem(problem), base(setup)
{
    base.nameUnnamed();
    path = base.toPath(message);
    if (!path)
        return;
    if (!(base.wavelength > 0.0) || !std::isfinite(base.wavelength)) {
        if (message)
            *message = "the wavelength must be a positive number of micrometres";
        path.reset();
        return;
    }
    // From micrometres to millimetres: 1.064 becomes 0.001064.
    lambda = base.wavelength * 0.001;  // as the window takes it
    // Only an open path is given a beam. For the others `initial` stays empty, which is how
    // evaluate() picks its form of the analysis.
    if (base.configuration == BeamPath::open) {
        if (!base.initialBeam) {
            if (message)
                *message = "an open path needs an initial beam";
            path.reset();
            return;
        }
        const Setup::Beam& bx = base.initialBeam->x;
        const Setup::Beam& by = base.initialBeam->y;
        initial[0] = AnalysisReport::embeddedBeam(bx, lambda);
        initial[1] = AnalysisReport::embeddedBeam(by, lambda);
        m2[0] = bx.m2;
        m2[1] = by.m2;
    }
    for (const SolveProblem::Variable& v : problem.variables) {
        Binding b;
        // Moving an element lengthens the space on one side and shortens the other by the same
        // amount, so whatever lies beyond them stays in place.
        if (v.moved) {
            const std::size_t e = *v.moved;
            b.before = ParameterRef{e - 1, "d"}.in(*path);
            b.after = ParameterRef{e + 1, "d"}.in(*path);
            if (!b.before || !b.after) {
                if (message)
                    *message = v.text + ": the element needs a Propagation on each side";
                path.reset();
                return;
            }
            b.beforeStart = *b.before;
            b.afterStart = *b.after;
            // The position is the summed length of all elements before the moved one.
            for (std::size_t k = 0; k < e; ++k)
                b.positionStart += path->getElement(static_cast<unsigned int>(k))->getDistance();
            written.push_back(e - 1);
            written.push_back(e + 1);
        } else {
            for (const ParameterRef& ref : v.tie) {
                // Points into the path's own element, so the binding holds only as long as that
                // element lives.
                double* p = ref.in(*path);
                if (!p) {
                    if (message)
                        *message = v.text + ": no such parameter in the design";
                    path.reset();
                    return;
                }
                b.tie.push_back(p);
                written.push_back(ref.element);
            }
        }
        bindings.push_back(std::move(b));
    }
    // Two variables may touch the same element, such as the space between two moved ones; each
    // must be listed once for the loops that walk this list.
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    // Records every parameter of the touched elements, not just the bound ones, so that set() can
    // restore them whole. A null pointer ends an element's parameters.
    for (std::size_t e : written) {
        MatrixGenerator* element = path->getElement(static_cast<unsigned int>(e));
        for (int k = 0; double* parameter = element->getParameter(k); ++k)
            designed.emplace_back(parameter, *parameter);
    }
}

double SolveCost::current(std::size_t k) const
{
    // An empty tie marks a position variable. Tied parameters hold one common value after set(),
    // so the first speaks for all.
    const Binding& b = bindings[k];
    return b.tie.empty() ? b.positionStart : *b.tie.front();
}

void SolveCost::set(const std::vector<double>& x)
{
    // Starting again from the design values keeps a candidate's result independent of the one set
    // before it.
    for (const std::pair<double*, double>& p : designed)
        *p.first = p.second;
    for (std::size_t k = 0; k < bindings.size(); ++k) {
        Binding& b = bindings[k];
        if (b.tie.empty()) {
            // From position 100 with spaces of 100 and 50, x = 110 gives a shift of 10 and spaces
            // of 110 and 40; their sum stays 150.
            const double shift = x[k] - b.positionStart;
            *b.before = b.beforeStart + shift;
            *b.after = b.afterStart - shift;
        } else {
            for (double* p : b.tie)
                *p = x[k];
        }
    }
}

// Works from x and the recorded starting lengths, so the path is neither read nor changed. A moved
// element yields two entries, one for each neighbouring space.
std::vector<std::pair<std::string, double>> SolveCost::values(const std::vector<double>& x) const
{
    std::vector<std::pair<std::string, double>> out;
    for (std::size_t k = 0; k < bindings.size(); ++k) {
        const SolveProblem::Variable& v = problem.variables[k];
        if (v.moved) {
            const double shift = x[k] - bindings[k].positionStart;
            out.emplace_back(ParameterRef{*v.moved - 1, "d"}.text(base), bindings[k].beforeStart + shift);
            out.emplace_back(ParameterRef{*v.moved + 1, "d"}.text(base), bindings[k].afterStart - shift);
        } else {
            for (const ParameterRef& ref : v.tie)
                out.emplace_back(ref.text(base), x[k]);
        }
    }
    return out;
}

std::vector<std::string> SolveCost::variableKeys(std::size_t k) const
{
    const SolveProblem::Variable& v = problem.variables[k];
    if (v.moved)
        return {base.elements[*v.moved].name + ":position"};
    std::vector<std::string> keys;
    for (const ParameterRef& ref : v.tie)
        keys.push_back(ref.text(base));
    return keys;
}

// Adds one plane's verdict to the point. The half trace may reach 1 less the margin: with a margin
// of 0.1, a half trace of 0.95 adds 0.05 to the violation. The beam flag is only ever cleared
// here, so one failing plane is enough to lose it.
void SolveCost::judge(double halfTrace, bool stable, Point& point) const
{
    const double limit = problem.margin ? 1.0 - *problem.margin : 1.0;
    const double excess = std::fabs(halfTrace) - limit;
    if (std::isnan(excess))
        point.violation += 1e6;
    else if (excess > 0.0 || (!problem.margin && !stable))
        point.violation += std::max(excess, 0.0);
    // The negated comparison also catches an excess that is not a number.
    if (!(excess <= 0.0) || !stable)
        point.beam = false;
}

SolveCost::Point SolveCost::evaluate(const std::vector<double>& x)
{
    set(x);
    const BeamAnalysis a = initial[0] ? BeamAnalysis::analyse(*path, lambda, initial[0], initial[1], m2[0], m2[1])
                                      : BeamAnalysis::analyse(*path, lambda);
    Point point;
    point.beam = true;
    // An open path has no round trip whose stability could be judged.
    if (a.configuration != BeamPath::open) {
        judge(a.x.halfTrace, a.x.stable, point);
        judge(a.y.halfTrace, a.y.stable, point);
    }
    for (const SolveProblem::Target& t : problem.targets) {
        // Without a tolerance the error is relative to the target; the floor avoids dividing by
        // zero for a target of 0. Reaching 0.6 for a target of 0.5 gives an error of 0.2 at weight
        // 1.
        const double scale = t.tolerance ? *t.tolerance : std::max(std::fabs(t.value), 1e-3);
        // cost() squares the errors, so the root makes the weight count once: weight 4 doubles the
        // error and quadruples its square.
        const double weight = std::sqrt(t.weight);
        auto error = [&](double achieved, double wanted, double s) {
            const double e = weight * (achieved - wanted) / s;
            if (!std::isfinite(e))
                point.beam = false;
            // A zero takes the place of an error that is not finite, so the list keeps its length;
            // the cleared beam flag carries the failure.
            point.errors.push_back(std::isfinite(e) ? e : 0.0);
        };
        // One entry per target, in step with `achieved`, because withinTolerance() reads both by
        // the target's index.
        point.meanRadius.push_back(0.0);
        const double achieved = SolveProblem::achieved(a, t, &point.meanRadius.back());
        point.achieved.push_back(achieved);
        // A radius target must be met in each plane, so it adds two errors and the error list can
        // be longer than the target list.
        if (t.quantity == Quantity::w) {
            error(SolveProblem::radius(a, *t.element, 0, false), t.value, scale);
            error(SolveProblem::radius(a, *t.element, 1, false), t.value, scale);
        } else if (t.quantity == Quantity::round) {
            // The wanted difference is zero, so the mean radius rather than the target's value
            // sets the scale.
            error(achieved, 0.0, t.tolerance ? *t.tolerance : std::max(point.meanRadius.back(), 1e-9));
        } else {
            error(achieved, t.value, scale);
        }
    }
    return point;
}

double SolveCost::cost(const Point& point) const
{
    // The errors mean nothing without a beam; pricing by the violation still tells a near miss
    // from a distant one.
    if (!point.beam)
        return kNoBeam * (1.0 + point.violation);
    double sum = 0.0;
    for (double e : point.errors)
        sum += e * e;
    return sum;
}

bool SolveCost::withinTolerance(const Point& point) const
{
    if (!point.beam)
        return false;
    for (std::size_t i = 0; i < problem.targets.size(); ++i)
        if (!SolveProblem::within(problem.targets[i], point.achieved[i], point.meanRadius[i]))
            return false;
    return true;
}

std::vector<double> SolveCost::costs(const std::vector<std::vector<double>>& xs)
{
    std::vector<double> out(xs.size());
    // An open path's cost is its beam's, which only the analysis has; so is
    // a cavity's wherever both round trips allow a beam.
    auto analysed = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i)
            out[i] = cost(evaluate(xs[i]));
    };
    if (base.configuration == BeamPath::open) {
        analysed(0, xs.size());
        return out;
    }
    // Only elements a variable writes to differ between candidates; the others stay fixed, so the
    // kernel can fold them or share their tables.
    std::vector<RoundTripKernel::Source> source(static_cast<std::size_t>(path->getElements()),
                                                RoundTripKernel::fixed);
    for (std::size_t e : written)
        source[e] = RoundTripKernel::perVariant;
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    std::unique_ptr<RoundTripKernel> trip[2];
    for (int p = 0; p < 2; ++p)
        trip[p].reset(new RoundTripKernel(*path, planes[p], source, kBatch));
    // Both kernels come from the same path, so asking one is enough.
    if (!trip[0]->known()) {
        analysed(0, xs.size());
        return out;
    }
    double A[2][kBatch], B[2][kBatch], C[2][kBatch], D[2][kBatch];
    // The kernels are reused for each batch: 150 candidates make batches of 64, 64 and 22.
    for (std::size_t first = 0; first < xs.size(); first += kBatch) {
        const std::size_t n = std::min(kBatch, xs.size() - first);
        for (std::size_t i = 0; i < n; ++i) {
            set(xs[first + i]);
            // The matrices must be taken before the next candidate overwrites the path. Every
            // written element is set again, so no slot keeps a matrix from the previous batch.
            for (std::size_t e : written) {
                MatrixGenerator* element = path->getElement(static_cast<unsigned int>(e));
                for (int p = 0; p < 2; ++p)
                    trip[p]->setVariant(i, e, element->generate(planes[p]));
            }
        }
        for (int p = 0; p < 2; ++p)
            trip[p]->matrices(0, n, A[p], B[p], C[p], D[p]);
        for (std::size_t i = 0; i < n; ++i) {
            Point point;
            point.beam = true;
            for (int p = 0; p < 2; ++p) {
                // As BeamAnalysis judges the path's own round trip.
                const GaussMatrix m(A[p][i], B[p][i], C[p][i], D[p][i], 0.0);
                judge((m.A + m.D) / 2.0, m.isStable(), point);
            }
            // The path now holds the batch's last candidate, so evaluate() has to set this one
            // again. A candidate without a beam is priced from its violation alone, which judge()
            // has already summed.
            if (point.beam)
                analysed(first + i, first + i + 1);
            else
                out[first + i] = cost(point);
        }
    }
    return out;
}
