#include "lib/analysis/beamanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "lib/optics/matrixgenerator.h"
#include "lib/io/workcount.h"

namespace {

// The search for a waist inside a scalable element that is not plain free
// space looks at the beam every kSearchStep (the sampler's default step, so
// it resolves what the beam plot resolves), but at no more than
// kMaxSearchSteps points whatever the element's length, and then bisects the
// first interval in which Re q goes from negative to non-negative. A duct
// so long that its beam refocuses more often than every two search points
// may then report a later waist than the first one; the work stays bounded.
constexpr double kSearchStep = 0.1;  // mm
constexpr int kMaxSearchSteps = 1000;
constexpr int kMaxBisections = 200;  // ends long before: the interval stops shrinking
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

bool finite(const Q& q)
{
    return std::isfinite(q.Real()) && std::isfinite(q.Imag());
}

// A beam waist exists where the wavefront is plane and the beam has a
// Rayleigh range: Re q = 0 with Im q finite and non-zero. A ray bundle
// (Im q = 0, as a zero wavelength gives) has a focus there, not a waist.
std::optional<BeamAnalysis::Waist> waistAt(const Q& q, double z, double radiusScale)
{
    const std::optional<BeamReading> r = BeamReading::of(q, radiusScale);
    if (!r || !std::isfinite(z))
        return std::nullopt;
    // The search leaves a rounding residue; w0 is the radius at Re q = 0.
    // q0() of a round trip with B < 0 holds the conjugate root (Im q < 0);
    // the radius ignores the sign, and so does the Rayleigh range.
    return BeamAnalysis::Waist{z, r->waistRadius, r->rayleighRange};
}

// Whether a boundary beam sits on its waist, by the reading's rule.
bool onWaist(const Q& q)
{
    return finite(q) && BeamReading::of(q) && BeamReading::plane(q);
}

// Distance from the entrance of a scalable element to the first waist
// strictly inside it, or a negative value when there is none.
//
// q = z + i zR: Re q grows through zero at a waist. In free space Re q grows
// linearly with the distance (q(x) = q + x), so the waist is at -Re q. In a
// duct the beam refocuses periodically: Re q is also zero where the beam is
// widest, but there it falls through zero, so only rising crossings count.
// The conjugate beam parameter (Im q < 0) that q0() yields for some round
// trips has the same real part all along, so it finds the same waist.
//
// A waist within BeamReading's rounding of either end lies on that end
// (onWaist there), so that the rounding of an eigen beam cannot put the
// waist of a half-symmetric cavity a few 1e-14 mm inside the gap instead
// of on the flat mirror, on one side or the other at random.
double waistOffset(MatrixGenerator& e, const Q& qIn, const Q& qOut, Q::beamPlane_ plane)
{
    const double length = e.getDistance();
    if (!finite(qIn) || !(length > 0.0))
        return -1.0;
    // In free space x = -Re qIn and length - x = Re qOut, so these margins
    // are exactly the plane test of the reading at the two ends.
    const double tolerance = BeamReading::planeTolerance;
    const double entranceMargin = tolerance * std::hypot(qIn.Real(), qIn.Imag());
    const double exitMargin = finite(qOut) ? tolerance * std::hypot(qOut.Real(), qOut.Imag()) : 0.0;
    auto inside = [&](double x) {
        return x > entranceMargin && length - x > exitMargin ? x : -1.0;
    };
    if (e.getType() == MatrixGenerator::propagation)
        return inside(-qIn.Real());
    if (!std::isfinite(length))
        return -1.0;  // no finite set of points covers it

    auto re = [&](double x) { return qIn.propagate(e.generate(x, plane)).Real(); };
    const int steps = static_cast<int>(
        std::clamp(std::ceil(length / kSearchStep), 1.0, static_cast<double>(kMaxSearchSteps)));
    double lo = 0.0;
    double reLo = qIn.Real();
    for (int k = 1; k <= steps; ++k) {
        // Each point from the entrance: no drift from adding steps up.
        const double hi = k == steps ? length : length * k / steps;
        const double reHi = re(hi);
        if (reLo < 0.0 && reHi >= 0.0) {
            double a = lo;
            double b = hi;
            for (int i = 0; i < kMaxBisections; ++i) {
                const double mid = a + (b - a) / 2.0;
                if (!(mid > a && mid < b))
                    break;
                if (re(mid) < 0.0)
                    a = mid;
                else
                    b = mid;
            }
            // b is where Re q has become non-negative. A crossing within
            // the margin of the entrance is the waist on it: look further.
            if (inside(b) > 0.0)
                return b;
        }
        lo = hi;
        reLo = reHi;
    }
    return -1.0;
}

// The waists of every element, by the rule of Element::waists.
void findWaists(const BeamPath& path, std::vector<BeamAnalysis::Element>& elements, const double factor[2])
{
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    const std::size_t n = elements.size();
    // Thin: every kind the beam plot samples once, after the element.
    auto thin = [&](std::size_t k) {
        const MatrixGenerator* e = k < n ? path.getElement(static_cast<unsigned int>(elements[k].index)) : nullptr;
        return e && !e->isScalable();
    };
    for (std::size_t k = 0; k < n; ++k) {
        BeamAnalysis::Element& el = elements[k];
        MatrixGenerator* e = path.getElement(static_cast<unsigned int>(el.index));
        for (int p = 0; p < 2; ++p) {
            if (!el.qIn[p] || !el.qOut[p])
                continue;
            const Q& in = *el.qIn[p];
            const Q& out = *el.qOut[p];
            std::vector<BeamAnalysis::Waist>& list = el.waists[p];
            auto add = [&](const Q& at, double z) {
                if (const std::optional<BeamAnalysis::Waist> w = waistAt(at, z, factor[p]))
                    list.push_back(*w);
            };
            if (thin(k)) {
                // A thin element keeps the radius: the waist of either side
                // is one waist at its place.
                if (onWaist(in))
                    add(in, el.z);
                else if (onWaist(out))
                    add(out, el.z + el.length);
                continue;
            }
            // The entrance, unless the thin element before holds it.
            if (onWaist(in) && !(k > 0 && thin(k - 1)))
                add(in, el.z);
            if (e && e->isScalable()) {
                const double x = waistOffset(*e, in, out, planes[p]);
                if (x > 0.0)
                    if (const std::optional<BeamAnalysis::Waist> w =
                            waistAt(in.propagate(e->generate(x, planes[p])), el.z + x,
                                    factor[p] * e->interiorRadiusScale(planes[p])))
                        list.push_back(*w);
            }
            // The exit only at the far end of the path: elsewhere it is the
            // entrance of the next element, and in a ring the entrance of
            // the first.
            if (k + 1 == n && path.getConfiguration() != BeamPath::ring && onWaist(out))
                add(out, el.z + el.length);
        }
    }
}

} // namespace

std::optional<BeamReading> BeamAnalysis::Plane::beam() const
{
    if (!q)
        return std::nullopt;
    return BeamReading::of(*q, std::sqrt(m2));
}

double BeamAnalysis::radiusFactor(int p) const
{
    return std::sqrt((p == 1 ? y : x).m2);
}

std::optional<BeamReading> BeamAnalysis::reading(const std::optional<Q>& q, int p) const
{
    if (!q)
        return std::nullopt;
    return BeamReading::of(*q, radiusFactor(p));
}

std::optional<BeamReading> BeamAnalysis::reading(const std::optional<Q>& q, Q::beamPlane_ plane) const
{
    return reading(q, plane == Q::y ? 1 : 0);
}

std::string BeamAnalysis::noBeamWarning(Q::beamPlane_ plane, bool cavity)
{
    return std::string("No Gaussian beam in ") + (plane == Q::y ? "y" : "x")
           + (cavity ? ": the round trip is on the edge of stability."
                     : ": the initial beam has no real radius.");
}

bool BeamAnalysis::warns(const std::string& warning) const
{
    return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
}

bool BeamAnalysis::isDegenerate(const GaussMatrix& m)
{
    // The same test the beam plot applies before it asks for an eigen beam.
    return std::fabs(std::fabs(m.A) - 1.0) < 1e-5 && std::fabs(std::fabs(m.D) - 1.0) < 1e-5
           && std::fabs(m.B) < 1e-5 && std::fabs(m.C) < 1e-5;
}

std::optional<double> BeamAnalysis::gouyPhase(const GaussMatrix& m)
{
    if (!m.isStable())
        return std::nullopt;
    // The round trip of a stable cavity is a rotation by theta in the
    // eigen basis: trace 2 cos(theta), and B carries the sign of
    // sin(theta). B = 0 (a unit or minus-unit round trip) counts as
    // positive, so theta is then 0 or 180. The stability test is made on
    // (A + D + 2) / 4, which can let |(A + D) / 2| exceed 1 by a rounding:
    // the sine is then 0.
    const double c = (m.A + m.D) / 2.0;
    const double s = (m.B >= 0.0 ? 1.0 : -1.0) * std::sqrt(std::max(0.0, 1.0 - c * c));
    double deg = std::atan2(s, c) * kDegreesPerRadian;
    if (deg < 0.0)
        deg += 360.0;
    if (deg >= 360.0)  // a tiny negative angle rounds up to 360
        deg = 0.0;
    return deg + 0.0;  // no -0
}

const BeamAnalysis::Plane& BeamAnalysis::plane(Q::beamPlane_ p) const
{
    return p == Q::y ? y : x;
}

BeamAnalysis BeamAnalysis::analyse(const BeamPath& path, double wavelength,
                                   const std::optional<Q>& initialX,
                                   const std::optional<Q>& initialY,
                                   double m2x, double m2y)
{
    WorkCount::add(WorkCount::analysis);
    BeamAnalysis a;
    a.configuration = path.getConfiguration();
    a.wavelength = wavelength;
    // Anything but an open path is closed on itself: linear and ring
    // cavities, and a configuration value outside the three as well, the
    // way the window treats it.
    const bool open = a.configuration == BeamPath::open;

    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    const std::optional<Q>* initial[2] = {&initialX, &initialY};
    Plane* results[2] = {&a.x, &a.y};
    for (int p = 0; p < 2; ++p) {
        Plane& r = *results[p];
        r.matrix = path.systemMatrix(planes[p]);
        r.halfTrace = (r.matrix.A + r.matrix.D) / 2.0;
        r.stable = r.matrix.isStable();
        if (open) {
            if (*initial[p]) {
                // At the analysis's wavelength whatever the caller's Q
                // carried: every radius below is then of one wavelength.
                const Q& given = **initial[p];
                Q q(wavelength, given.Real(), given.Imag());
                q.setIndex(given.getIndex());
                r.q = q;
            }
            r.m2 = p == 0 ? m2x : m2y;
        } else if (r.stable) {
            r.q = r.matrix.q0(wavelength);
            r.gouyDeg = gouyPhase(r.matrix);
        }
    }
    a.degenerate = !open && isDegenerate(a.x.matrix);
    a.stable = open || (a.x.stable && a.y.stable);
    a.cavityLength = path.getCavityLength();
    a.pathLength = path.getPathLength();

    // One pass from element 0 to the last, stepping element by element the
    // way the sampler does, so that every boundary value equals its sample.
    std::optional<Q> q[2] = {a.x.q, a.y.q};
    double z = 0.0;
    const int n = path.getElements();
    a.elements.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        MatrixGenerator* e = path.getElement(static_cast<unsigned int>(i));
        if (!e)
            continue;
        Element el;
        el.index = i;
        el.name = e->getName();
        el.kind = e->getTypeString();
        el.z = z;
        el.length = e->getDistance();
        for (int p = 0; p < 2; ++p) {
            if (!q[p])
                continue;
            el.qIn[p] = q[p];
            el.qOut[p] = q[p]->propagate(e->generate(planes[p]));
            q[p] = el.qOut[p];
        }
        z = z + el.length;
        a.elements.push_back(std::move(el));
    }
    const double factor[2] = {a.radiusFactor(0), a.radiusFactor(1)};
    findWaists(path, a.elements, factor);

    const bool lambdaValid = wavelength > 0.0 && std::isfinite(wavelength);
    if (!lambdaValid)
        a.warnings.push_back(invalidWavelengthWarning);
    if (a.degenerate)
        a.warnings.push_back(degenerateWarning);
    if (lambdaValid && !a.degenerate)
        for (int p = 0; p < 2; ++p) {
            const Plane& r = *results[p];
            if (r.q && (open || r.stable) && !r.beam())
                a.warnings.push_back(noBeamWarning(planes[p], !open));
        }
    if (a.configuration == BeamPath::cavity && n > 0) {
        const MatrixGenerator* first = path.getElement(0);
        const MatrixGenerator* last = path.getElement(static_cast<unsigned int>(n - 1));
        if (!first->isEndMirror() || !last->isEndMirror())
            a.warnings.push_back(endMirrorWarning);
    }
    return a;
}
