#include "lib/beamanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "lib/matrixgenerator.h"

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
// Re q is known to about this fraction of the beam parameter's size (or of
// the element's length): a waist closer than that to an end lies on that
// end, where the end mirror or the neighbouring element shows it. Without
// this margin the rounding of an eigen beam would put the waist of a
// half-symmetric cavity a few 1e-14 mm inside the gap instead of on the
// flat mirror, on one side or the other at random.
constexpr double kEndMargin = 1e-12;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

bool finite(const Q& q)
{
    return std::isfinite(q.Real()) && std::isfinite(q.Imag());
}

// A beam waist exists where the wavefront is plane and the beam has a
// Rayleigh range: Re q = 0 with Im q finite and non-zero. A ray bundle
// (Im q = 0, as a zero wavelength gives) has a focus there, not a waist.
std::optional<BeamAnalysis::Waist> waistAt(const Q& q, double z)
{
    if (!finite(q) || q.Imag() == 0.0 || !std::isfinite(z))
        return std::nullopt;
    Q atWaist = q;
    atWaist.SetReal(0.0);  // the search leaves a rounding residue; w0 is at Re q = 0
    BeamAnalysis::Waist waist;
    waist.z = z;
    waist.w = atWaist.w();
    // q0() of a round trip with B < 0 holds the conjugate root (Im q < 0);
    // the radius ignores the sign, and so does the Rayleigh range.
    waist.rayleighRange = std::fabs(atWaist.Imag());
    return waist;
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
double waistOffset(MatrixGenerator& e, const Q& qIn, Q::beamPlane_ plane)
{
    const double length = e.getDistance();
    if (!finite(qIn) || !(length > 0.0))
        return -1.0;
    const double margin =
        kEndMargin * std::max(std::hypot(qIn.Real(), qIn.Imag()), std::isfinite(length) ? length : 0.0);
    auto inside = [&](double x) { return x > margin && x < length - margin ? x : -1.0; };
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

} // namespace

std::optional<BeamAnalysis::Beam> BeamAnalysis::Plane::beam() const
{
    if (!q)
        return std::nullopt;
    return Beam{q->w(), q->R()};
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
                                   const std::optional<Q>& initialY)
{
    // Every w() and every eigen beam below takes the wavelength from here.
    Q::setDefaultLambda(wavelength);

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
            r.q = *initial[p];
        } else if (r.stable) {
            r.q = r.matrix.q0();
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
            if (e->isScalable()) {
                const double x = waistOffset(*e, *q[p], planes[p]);
                if (x > 0.0)
                    el.waist[p] = waistAt(q[p]->propagate(e->generate(x, planes[p])), z + x);
            }
            q[p] = el.qOut[p];
        }
        z = z + el.length;
        a.elements.push_back(std::move(el));
    }
    return a;
}
