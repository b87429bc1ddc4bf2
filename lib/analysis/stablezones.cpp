/*
 * Turns the per-value stability flags of a sweep into intervals with refined ends, and searches
 * each interval for its smallest beam radius. For each plane, find() walks the flags, bisects
 * outwards from both ends of a run, then samples the radius between the refined ends. All these
 * evaluations go through one Probe, which overwrites a single value in its own copy of the setup,
 * so they must run one after another. toJson() only formats the finished result.
 */
#include "lib/analysis/stablezones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamreading.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxBisections = 200;  // ends long before: the bracket stops shrinking
// The radius is first looked at on this many points across a zone, then the
// smallest is refined by golden-section search between its neighbours.
constexpr int kRadiusSamples = 200;
constexpr int kGoldenSteps = 100;

// The setup with one parameter typed in, analysed as every front end does.
class Probe {
public:
    Probe(const Setup& setup, const ParameterRef& parameter) : design(setup), element(parameter.element)
    {
        target = parameter.in(design);
        // An element index out of range leaves target null, which usable() reports. The 0.0
        // appended here is a placeholder that at() overwrites before each analysis.
        if (!target && element < design.elements.size()) {
            // A parameter the file left at its kind's default.
            design.elements[element].parameters.push_back({parameter.parameter, 0.0});
            // Taken only after push_back, which may move the vector's storage.
            target = &design.elements[element].parameters.back().value;
        }
    }

    bool usable() const { return target != nullptr; }

    std::optional<BeamAnalysis> at(double value, std::string* message = nullptr)
    {
        *target = value;
        return AnalysisReport::analyse(design, message);
    }

    // A value whose analysis fails counts as unstable, so a bisection moves away from it.
    bool stable(double value, int plane)
    {
        const std::optional<BeamAnalysis> a = at(value);
        return a && (plane == 0 ? a->x : a->y).stable;
    }

    // The radius entering the swept element; not-a-number without a beam.
    double radius(double value, int plane)
    {
        const std::optional<BeamAnalysis> a = at(value);
        if (!a)
            return kNaN;
        for (const BeamAnalysis::Element& e : a->elements)
            if (static_cast<std::size_t>(e.index) == element) {
                const std::optional<BeamReading> r = a->reading(e.qIn[plane], plane);
                return r ? r->w : kNaN;
            }
        return kNaN;
    }

private:
    Setup design;
    std::size_t element;
    // Points into this object's own design. A copied Probe would still write to the original's
    // setup, so pass it by reference.
    double* target = nullptr;
};

// From a stable value s and an unstable value u to the stable point closest
// to the edge between them, within 'tolerance'.
double refineEdge(Probe& probe, int plane, double s, double u, double tolerance)
{
    // Works in either direction, as u may lie below s. With s = 2, u = 3 and the edge at 2.3, the
    // midpoints 2.5 (unstable), 2.25 (stable) and 2.375 (unstable) leave the bracket 2.25 to
    // 2.375.
    for (int i = 0; i < kMaxBisections && std::fabs(u - s) > tolerance; ++i) {
        const double mid = s + (u - s) / 2.0;
        // No double is left between the two ends, so further halving cannot progress; this also
        // ends the loop when the tolerance is 0.
        if (mid == s || mid == u)
            break;
        if (probe.stable(mid, plane))
            s = mid;
        else
            u = mid;
    }
    return s;
}

// Smaller of two radii, where not-a-number is no radius.
bool smaller(double a, double b)
{
    // Any real radius beats not-a-number, so a search can start from kNaN; two not-a-numbers give
    // false.
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

double smallestRadius(Probe& probe, int plane, double from, double to)
{
    // A zone of a single point has no interior to search.
    if (!(to > from))
        return probe.radius(from, plane);
    double best = kNaN;
    int bestK = -1;
    for (int k = 0; k <= kRadiusSamples; ++k) {
        // The last sample is 'to' itself, so rounding cannot put it beyond the zone's stable end.
        const double v = k == kRadiusSamples ? to : from + (to - from) * k / kRadiusSamples;
        const double w = probe.radius(v, plane);
        if (smaller(w, best)) {
            best = w;
            bestK = k;
        }
    }
    if (bestK < 0)
        return kNaN;
    // The radius is smooth inside a zone: the minimum lies between the
    // neighbours of the smallest sample.
    double a = from + (to - from) * std::max(0, bestK - 1) / kRadiusSamples;
    double b = from + (to - from) * std::min(kRadiusSamples, bestK + 1) / kRadiusSamples;
    // About 0.618, whose square equals 1 minus itself. On the bracket 0 to 1 the inner points are
    // 0.382 and 0.618; if the left one wins, the new bracket 0 to 0.618 has its right inner point
    // at 0.382 again, so each step needs only one new radius.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double wc = probe.radius(c, plane);
    double wd = probe.radius(d, plane);
    for (int i = 0; i < kGoldenSteps && b - a > 0.0; ++i) {
        if (smaller(wc, wd)) {
            b = d;
            d = c;
            wd = wc;
            c = b - ratio * (b - a);
            wc = probe.radius(c, plane);
        } else {
            a = c;
            c = d;
            wc = wd;
            d = a + ratio * (b - a);
            wd = probe.radius(d, plane);
        }
        // best also covers the samples, so the refinement can never return a larger radius than
        // they found.
        if (smaller(wc, best))
            best = wc;
        if (smaller(wd, best))
            best = wd;
    }
    return best;
}

} // namespace

std::optional<StableZones::Result> StableZones::find(const Setup& setup, const ParameterRef& parameter,
                                                     const Sweep::Result& sweep, std::string* message)
{
    Probe probe(setup, parameter);
    if (!probe.usable()) {
        if (message)
            *message = "the setup has no parameter " + parameter.text(setup);
        return std::nullopt;
    }
    const std::vector<double>& v = sweep.value;
    const std::size_t n = v.size();
    Result result;
    // An empty sweep is a valid result without zones, not a failure.
    if (n == 0)
        return result;
    std::string why;
    // Only a failure at the first value is reported as an error; later ones merely read as
    // unstable.
    if (!probe.at(v[0], &why)) {
        if (message)
            *message = why;
        return std::nullopt;
    }
    const double tolerance = edgeTolerance * std::fabs(v[n - 1] - v[0]);
    for (int p = 0; p < 2; ++p) {
        const std::vector<unsigned char>& stable = p == 0 ? sweep.stableX : sweep.stableY;
        std::vector<Zone>& zones = p == 0 ? result.x : result.y;
        // A value that is not finite ends a run, as does a missing flag.
        auto isStable = [&](std::size_t k) { return k < stable.size() && stable[k] && std::isfinite(v[k]); };
        std::size_t k = 0;
        while (k < n) {
            if (!isStable(k)) {
                ++k;
                continue;
            }
            // Flags 0 1 1 0 1 give the runs 1 to 2 and 4 to 4.
            const std::size_t first = k;
            while (k + 1 < n && isStable(k + 1))
                ++k;
            const std::size_t last = k;
            ++k;
            double start = v[first];
            double end = v[last];
            // The run is maximal, so the finite neighbour is flagged unstable, as refineEdge
            // needs. Without such a neighbour the sweep value itself stays the edge.
            if (first > 0 && std::isfinite(v[first - 1]))
                start = refineEdge(probe, p, v[first], v[first - 1], tolerance);
            if (last + 1 < n && std::isfinite(v[last + 1]))
                end = refineEdge(probe, p, v[last], v[last + 1], tolerance);
            Zone z;
            // In a descending sweep start is the upper edge.
            z.from = std::min(start, end);
            z.to = std::max(start, end);
            z.width = z.to - z.from;
            z.wMin = smallestRadius(probe, p, z.from, z.to);
            zones.push_back(z);
        }
        // A descending sweep finds the highest zone first.
        std::sort(zones.begin(), zones.end(), [](const Zone& a, const Zone& b) { return a.from < b.from; });
    }
    return result;
}

nlohmann::ordered_json StableZones::toJson(const Result& zones)
{
    using Json = nlohmann::ordered_json;
    Json doc = Json::object();
    for (int p = 0; p < 2; ++p) {
        Json list = Json::array();
        for (const Zone& z : p == 0 ? zones.x : zones.y) {
            Json j = Json::object();
            j["from"] = AnalysisReport::number(z.from);
            j["to"] = AnalysisReport::number(z.to);
            j["width"] = AnalysisReport::number(z.width);
            j["w_min_mm"] = std::isnan(z.wMin) ? Json(nullptr) : AnalysisReport::number(z.wMin);
            list.push_back(std::move(j));
        }
        // Both keys are written even when a plane has no zones; its list is then empty.
        doc[p == 0 ? "x" : "y"] = std::move(list);
    }
    return doc;
}
