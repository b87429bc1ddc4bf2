#include "lib/analysis/propagation.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cmath>
#include <cstdint>
#include <iostream>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/io/workcount.h"

namespace {

Q zeroQ(double lambda)
{
    return Q(lambda);
}

// Step and number of interior samples of one scalable element in a run.
struct Slicing {
    double step;
    std::size_t limit;
};

// Upper bound of the interior samples that stepping by 'step' through an
// element of length d yields, capped at 'cap'. The sum of n steps drifts by
// about n*n*eps steps from n*step, far below one step for the counts that
// matter here (n <= cap), so floor(d/step) + 1 is never exceeded.
std::size_t interiorBound(double d, double step, std::size_t cap)
{
    if (!std::isfinite(d) || !(d > step))
        return 0;
    const double n = std::floor(d / step) + 1.0;
    return n >= static_cast<double>(cap) ? cap : static_cast<std::size_t>(n);
}

// Interior samples of stepping by 'step' through length d, counted the way
// the run steps, but no further than 'cap'.
std::size_t interiorCount(double d, double step, std::size_t cap)
{
    if (!std::isfinite(d))
        return 0;
    std::size_t n = 0;
    double s = 0.0;
    while (n < cap && d > s + step) {
        s = s + step;
        ++n;
    }
    return n;
}

} // namespace

Propagation::Propagation()
    : Path(nullptr), dz(0.1), zSorted(true)
{
}

Propagation::~Propagation()
{
    resultqx.clear();
    resultqy.clear();
    resultz.clear();
    interiors.clear();
}

void Propagation::setBeamPath(BeamPath* path)
{
    Path = path;
    resultqx.clear();
    resultqy.clear();
    resultz.clear();
    interiors.clear();
    dropReadings();
    zSorted = true;
}

BeamPath* Propagation::getBeamPath()
{
    return Path;
}

void Propagation::setStepSize(double step)
{
    if (step > 0)
        dz = step;
}

double Propagation::getStepSize() const
{
    return dz;
}

void Propagation::run(Q qx, Q qy, Q::beamPlane_ plane)
{
    if (Path == nullptr)
        return;
    WorkCount::add(WorkCount::sampling);
    if (Path->getConfiguration() != BeamPath::open && !Path->isStable(plane))
        return;

    const bool fx = plane == Q::undefined || plane == Q::x;
    const bool fy = plane == Q::undefined || plane == Q::y;
    const int n = Path->getElements();

    // Plan the interior samples of every scalable element. A path that
    // needs at most maxSamples positions at the step dz is sampled exactly
    // at dz. Otherwise every element keeps dz up to a common number K of
    // interior samples, the largest K that keeps the run within the bound;
    // the elements that would need more (the longest ones) get the step
    // length/(K+1) instead. Elements of infinite length get none, so their
    // stepping can never run away.
    const std::size_t fixed = 1 + static_cast<std::size_t>(n > 0 ? n : 0);
    const std::size_t budget = fixed < maxSamples ? maxSamples - fixed : 0;
    std::vector<Slicing> plan(n > 0 ? n : 0, Slicing{dz, 0});
    std::vector<std::size_t> bound(plan.size(), 0);
    std::uint64_t boundSum = 0;
    for (int k = 0; k < n; ++k) {
        MatrixGenerator* e = Path->getElement(k);
        if (e == nullptr || !e->isScalable())
            continue;
        bound[k] = interiorBound(e->getDistance(), dz, budget + 1);
        boundSum += bound[k];
    }
    bool fits = boundSum <= budget;
    if (!fits) {
        // The bound is loose by one per element: count exactly before
        // giving up the normal step.
        std::size_t total = 0;
        fits = true;
        for (int k = 0; k < n && fits; ++k) {
            if (bound[k] == 0)
                continue;
            total += interiorCount(Path->getElement(k)->getDistance(), dz,
                                   budget - total + 1);
            fits = total <= budget;
        }
    }
    std::uint64_t planned = fixed;
    if (fits) {
        for (std::size_t k = 0; k < plan.size(); ++k) {
            plan[k].limit = bound[k];
            planned += bound[k];
        }
    } else {
        std::size_t lo = 0, hi = budget;  // largest K with sum min(bound, K) <= budget
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo + 1) / 2;
            std::uint64_t sum = 0;
            for (std::size_t b : bound)
                sum += std::min(b, mid);
            if (sum <= budget)
                lo = mid;
            else
                hi = mid - 1;
        }
        for (std::size_t k = 0; k < plan.size(); ++k) {
            if (bound[k] > lo) {
                const double d = Path->getElement(k)->getDistance();
                plan[k].step = std::max(dz, d / (static_cast<double>(lo) + 1.0));
                plan[k].limit = lo;
            } else {
                plan[k].limit = bound[k];
            }
            planned += plan[k].limit;
        }
    }

    resultqx.clear();
    resultqy.clear();
    resultz.clear();
    interiors.clear();
    dropReadings();
    lambda = qx.getLambda();
    const std::size_t reserve = static_cast<std::size_t>(std::min<std::uint64_t>(planned, maxSamples));
    resultz.reserve(reserve);
    if (fx)
        resultqx.reserve(reserve);
    if (fy)
        resultqy.reserve(reserve);

    double z0 = 0.0;
    if (fx)
        resultqx.push_back(qx);
    if (fy)
        resultqy.push_back(qy);
    resultz.push_back(0.0);

    for (int k = 0; k < n; ++k) {
        MatrixGenerator* e = Path->getElement(k);
        if (e == nullptr)
            continue;
        const double d = e->getDistance();
        if (e->isScalable()) {
            const double step = plan[k].step;
            const std::size_t limit = plan[k].limit;
            // An unused plane keeps the caller's parameter, which already
            // names its wavelength.
            Q inx = fx ? resultqx.back() : qx;
            Q iny = fy ? resultqy.back() : qy;
            GaussMatrix sx, sy;
            if (fx)
                sx = e->generate(step, Q::x);
            if (fy)
                sy = e->generate(step, Q::y);
            double s = 0.0;
            std::size_t count = 0;
            const Interior interior{resultz.size(), 0,
                                    {e->interiorRadiusScale(Q::x), e->interiorRadiusScale(Q::y)}};
            // Strictly greater: a slice never reaches the exit, which gets
            // its own sample from the entrance parameter below.
            while (count < limit && d > s + step) {
                s = s + step;
                ++count;
                if (fx)
                    resultqx.push_back(resultqx.back().propagate(sx));
                if (fy)
                    resultqy.push_back(resultqy.back().propagate(sy));
                resultz.push_back(z0 + s);
            }
            if ((interior.scale[0] != 1.0 || interior.scale[1] != 1.0) && resultz.size() > interior.first) {
                interiors.push_back(interior);
                interiors.back().last = resultz.size();
            }
            if (fx)
                resultqx.push_back(inx.propagate(e->generate(Q::x)));
            if (fy)
                resultqy.push_back(iny.propagate(e->generate(Q::y)));
            resultz.push_back(z0 + d);
        } else {
            if (fx)
                resultqx.push_back(resultqx.back().propagate(e->generate(Q::x)));
            if (fy)
                resultqy.push_back(resultqy.back().propagate(e->generate(Q::y)));
            resultz.push_back(z0);
        }
        z0 = z0 + d;
    }

    zSorted = true;
    for (std::size_t k = 1; k < resultz.size() && zSorted; ++k)
        zSorted = resultz[k] >= resultz[k - 1];  // false for not-a-number too
}

int Propagation::getSamples()
{
    return static_cast<int>(resultz.size());
}

double Propagation::getSamplez(unsigned int i)
{
    return i < resultz.size() ? resultz[i] : 0.0;
}

const std::vector<Q>* Propagation::sequence(Q::beamPlane_ plane) const
{
    if (plane == Q::x || plane == Q::undefined)
        return &resultqx;
    if (plane == Q::y)
        return &resultqy;
    return nullptr;
}

Q Propagation::getSampleQ(unsigned int i, Q::beamPlane_ plane)
{
    const std::vector<Q>* seq = sequence(plane);
    if (seq == nullptr || i >= seq->size())
        return zeroQ(lambda);
    return (*seq)[i];
}

Q Propagation::getSampleQ(int i, Q::beamPlane_ plane)
{
    if (i < 0)
        return zeroQ(lambda);
    return getSampleQ(static_cast<unsigned int>(i), plane);
}

Q Propagation::getSampleQ(double z, Q::beamPlane_ plane)
{
    const std::vector<Q>* seq = sequence(plane);
    if (seq == nullptr || std::isnan(z))
        return zeroQ(lambda);
    std::size_t k = 0;
    if (zSorted) {
        k = static_cast<std::size_t>(std::lower_bound(resultz.begin(), resultz.end(), z) - resultz.begin());
    } else {
        while (k < resultz.size() && !(resultz[k] >= z))
            ++k;
    }
    if (k >= resultz.size() || k >= seq->size())
        return zeroQ(lambda);
    return (*seq)[k];
}

void Propagation::setM2(double x, double y)
{
    m2Factor[0] = std::sqrt(x);
    m2Factor[1] = std::sqrt(y);
    // The radii change with it, and so may their extremes.
    dropReadings();
}

void Propagation::dropReadings()
{
    for (int p = 0; p < 2; ++p) {
        extremes[p][0].reset();
        extremes[p][1].reset();
        radiusOf[p].reset();
    }
}

const std::vector<double>& Propagation::radii(Q::beamPlane_ plane) const
{
    static const std::vector<double> none;
    if (plane != Q::x && plane != Q::y)
        return none;
    const int p = plane == Q::y ? 1 : 0;
    if (!radiusOf[p]) {
        const std::vector<Q>& seq = p == 1 ? resultqy : resultqx;
        std::vector<double> r(seq.size());
        for (std::size_t i = 0; i < seq.size(); ++i)
            r[i] = BeamReading::radius(seq[i], radiusScale(i, plane));
        radiusOf[p] = std::move(r);
    }
    return *radiusOf[p];
}

double Propagation::radiusScale(std::size_t i, Q::beamPlane_ plane) const
{
    const int p = plane == Q::y ? 1 : 0;
    // The last interior that starts at or before i.
    auto after = std::upper_bound(interiors.begin(), interiors.end(), i,
                                  [](std::size_t k, const Interior& r) { return k < r.first; });
    if (after == interiors.begin())
        return m2Factor[p];
    const Interior& r = *(after - 1);
    return m2Factor[p] * (i < r.last ? r.scale[p] : 1.0);
}

std::optional<BeamReading> Propagation::getSampleReading(unsigned int i, Q::beamPlane_ plane)
{
    const std::vector<Q>* seq = sequence(plane);
    if (seq == nullptr || i >= seq->size())
        return std::nullopt;
    return BeamReading::of((*seq)[i], radiusScale(i, plane));
}

double Propagation::getSampleW(unsigned int i, Q::beamPlane_ plane)
{
    return readValue(i, plane, true);
}

double Propagation::readValue(std::size_t i, Q::beamPlane_ plane, bool radius) const
{
    const std::vector<Q>* seq = sequence(plane);
    if (seq == nullptr || i >= seq->size())
        return std::numeric_limits<double>::quiet_NaN();
    const Q& q = (*seq)[i];
    const double w = radii(plane == Q::y ? Q::y : Q::x)[i];
    if (radius || std::isnan(w))
        return w;
    // BeamReading's R, without building the whole reading.
    return BeamReading::plane(q) ? HUGE_VAL : (q.Real() * q.Real() + q.Imag() * q.Imag()) / q.Real();
}

int Propagation::extreme(Q::beamPlane_ plane, bool radius, bool largest,
                         const char* name) const
{
    if (plane == Q::undefined)
        std::cout << "WARNING: plane==Q::undefined in Propagation::" << name << std::endl;
    const std::vector<Q>* seq = sequence(plane);
    if (seq == nullptr || seq->empty())
        return -1;
    // Both searches of a plane's w or R in one pass, kept until the samples
    // change: the plot asks for them again at every redraw.
    const int p = plane == Q::y ? 1 : 0;
    std::optional<std::array<int, 2>>& found = extremes[p][radius ? 0 : 1];
    if (!found) {
        const Q::beamPlane_ read = p == 1 ? Q::y : Q::x;
        std::array<int, 2> best = {0, 0};  // smallest, largest
        double bestValue[2];
        for (std::size_t i = 0; i < seq->size(); ++i) {
            const double v = readValue(i, read, radius);
            for (int k = 0; k < 2; ++k) {
                // Ties keep the lower index; a first sample without a beam
                // gives way to the first with one.
                if (i == 0 || (k == 1 ? v > bestValue[k] : v < bestValue[k])
                    || (std::isnan(bestValue[k]) && !std::isnan(v))) {
                    best[k] = static_cast<int>(i);
                    bestValue[k] = v;
                }
            }
        }
        found = best;
    }
    return (*found)[largest ? 1 : 0];
}

int Propagation::minw(Q::beamPlane_ plane)
{
    return extreme(plane, true, false, "minw");
}

int Propagation::maxw(Q::beamPlane_ plane)
{
    return extreme(plane, true, true, "maxw");
}

int Propagation::minR(Q::beamPlane_ plane)
{
    return extreme(plane, false, false, "minR");
}

int Propagation::maxR(Q::beamPlane_ plane)
{
    return extreme(plane, false, true, "maxR");
}

double Propagation::extremeValue(Q::beamPlane_ plane, bool radius, bool largest) const
{
    auto valueIn = [&](Q::beamPlane_ p) {
        return readValue(static_cast<std::size_t>(extreme(p, radius, largest, "")), p, radius);
    };
    if (plane == Q::x || plane == Q::y) {
        const std::vector<Q>& seq = plane == Q::x ? resultqx : resultqy;
        return seq.empty() ? 0.0 : valueIn(plane);
    }
    if (plane != Q::undefined || resultqx.empty() || resultqy.empty())
        return 0.0;
    const double vx = valueIn(Q::x);
    const double vy = valueIn(Q::y);
    // A plane whose extreme is not a number does not hide the other plane's.
    if (std::isnan(vx))
        return vy;
    if (std::isnan(vy))
        return vx;
    return (largest ? vy > vx : vy < vx) ? vy : vx;
}

double Propagation::minwValue(Q::beamPlane_ plane)
{
    return extremeValue(plane, true, false);
}

double Propagation::maxwValue(Q::beamPlane_ plane)
{
    return extremeValue(plane, true, true);
}

double Propagation::minRValue(Q::beamPlane_ plane)
{
    return extremeValue(plane, false, false);
}

double Propagation::maxRValue(Q::beamPlane_ plane)
{
    return extremeValue(plane, false, true);
}

void Propagation::writedata(std::string name)
{
    writedata(name, nullptr);
}

bool Propagation::writedata(const std::string& name, std::string* reason)
{
    if (reason)
        reason->clear();
    if (resultqx.empty() && resultqy.empty())
        return true;
    open(name);
    const std::size_t rows = std::max(resultqx.size(), resultqy.size());
    for (std::size_t k = 0; k < rows; ++k) {
        double row[5] = {k < resultz.size() ? resultz[k] : 0.0, 0.0, 0.0, 0.0, 0.0};
        if (k < resultqx.size()) {
            row[1] = readValue(k, Q::x, true);
            row[2] = readValue(k, Q::x, false);
        }
        if (k < resultqy.size()) {
            row[3] = readValue(k, Q::y, true);
            row[4] = readValue(k, Q::y, false);
        }
        write(row, 5);
        if (!failure().empty())
            break;  // the rest would be lost as well
    }
    close();
    if (reason)
        *reason = failure();
    return failure().empty();
}
