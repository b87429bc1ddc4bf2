/*
 * Follows the x and y beam parameters through a path's matrices, one element at a time, and sums
 * the Gouy phase of the crossings. at() starts from the analysis's beam at the reference plane,
 * crosses whole elements up to the position and then part of the one holding it; elementPhases()
 * reuses the entrance parameters an analysis has stored. Both get their increments from
 * gouyStep(), which needs the parameter in front of the matrix.
 */
#include "lib/analysis/beamprobe.h"

#include <cmath>
#include <complex>
#include <limits>
#include <memory>

#include "lib/analysis/analysisreport.h"
#include "lib/io/numbertext.h"

namespace {

constexpr double noValue = std::numeric_limits<double>::quiet_NaN();
constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;

bool refuse(std::string* message, const std::string& why)
{
    if (message)
        *message = why;
    return false;
}

} // namespace

double BeamProbe::gouyStep(const GaussMatrix& m, const Q& q)
{
    if (!BeamReading::of(q))
        return noValue;
    // Q keeps Im q of either sign; the phase belongs to the beam, whose
    // Rayleigh range is |Im q|.
    const std::complex<double> beam(q.Real(), std::fabs(q.Imag()));
    // At a waist with zR = 50, crossing d = 50 of free space gives 1 + 50 / (50i) = 1 - i, whose
    // argument is -45 degrees, so the step is +45.
    return -std::arg(m.A + m.B / beam) * degreesPerRadian;
}

std::vector<BeamProbe::ElementPhases> BeamProbe::elementPhases(BeamPath& path, const BeamAnalysis& analysis)
{
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    std::vector<ElementPhases> phases;
    double gouy[2] = {0.0, 0.0};
    for (const BeamAnalysis::Element& el : analysis.elements) {
        MatrixGenerator* e = path.getElement(static_cast<unsigned int>(el.index));
        ElementPhases ph;
        for (int p = 0; p < 2; ++p) {
            if (!el.qIn[p] || !e) {
                ph.in[p] = ph.out[p] = noValue;
                continue;
            }
            ph.in[p] = gouy[p];
            // A step that is not-a-number stays in the sum, so the later phases of that plane are
            // not-a-number too.
            gouy[p] = gouy[p] + gouyStep(e->generate(planes[p]), *el.qIn[p]);
            ph.out[p] = gouy[p];
        }
        phases.push_back(ph);
    }
    return phases;
}

std::optional<BeamProbe::Point> BeamProbe::at(const Setup& setup, double z, std::string* message)
{
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(setup, message);
    if (!a)
        return std::nullopt;
    std::unique_ptr<BeamPath> path = setup.toPath(message);
    if (!path)
        return std::nullopt;
    const double length = path->getCavityLength();
    // Written as a negated range test so that a not-a-number z is refused as well.
    if (!(z >= 0.0 && z <= length)) {
        refuse(message, "z = " + numbertext::formatShortest(z) + " mm is not on the path: it runs from 0 to "
                            + numbertext::formatShortest(length) + " mm");
        return std::nullopt;
    }

    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    std::optional<Q> q[2] = {a->x.q, a->y.q};
    double gouy[2] = {0.0, 0.0};
    double scale[2] = {1.0, 1.0};  // a Brewster plate's interior
    Point point;
    point.z = z;
    auto cross = [&](const GaussMatrix& mx, const GaussMatrix& my) {
        const GaussMatrix* m[2] = {&mx, &my};
        for (int p = 0; p < 2; ++p)
            if (q[p]) {
                // The phase comes first: it needs q in front of the matrix, which the next
                // statement replaces.
                gouy[p] = gouy[p] + gouyStep(*m[p], *q[p]);
                q[p] = q[p]->propagate(*m[p]);
            }
    };

    // Element by element as BeamAnalysis steps, so that a boundary gives
    // its very beam; the element holding z is entered by the part in front.
    const int n = path->getElements();
    double z0 = 0.0;
    int k = 0;
    for (; k < n; ++k) {
        MatrixGenerator* e = path->getElement(static_cast<unsigned int>(k));
        if (!e)
            continue;
        const double d = e->getDistance();
        // With 100 mm of space followed by a thin mirror, z = 100 fails 100 < 0 + 100, so the
        // space is crossed whole; the mirror then stops the walk by 100 <= 100 without being
        // crossed.
        if (d > 0.0 ? z < z0 + d : z <= z0) {
            if (z > z0) {
                if (!e->isScalable()) {
                    refuse(message, "z = " + numbertext::formatShortest(z) + " mm lies inside "
                                        + setup.elementLabel(static_cast<std::size_t>(k))
                                        + ", whose beam is known only at its ends");
                    return std::nullopt;
                }
                cross(e->generate(z - z0, Q::x), e->generate(z - z0, Q::y));
                // Only a position strictly inside an element takes the interior scale; on a
                // boundary it stays 1.
                for (int p = 0; p < 2; ++p)
                    scale[p] = e->interiorRadiusScale(planes[p]);
            }
            break;
        }
        cross(e->generate(Q::x), e->generate(Q::y));
        z0 = z0 + d;
    }
    // k equals n here when the walk crossed the whole path without stopping.
    point.element = static_cast<std::size_t>(k);
    Plane* out[2] = {&point.x, &point.y};
    for (int p = 0; p < 2; ++p) {
        out[p]->q = q[p];
        if (q[p])
            out[p]->reading = BeamReading::of(*q[p], a->radiusFactor(p) * scale[p]);
        out[p]->gouyDeg = out[p]->reading ? gouy[p] : noValue;
    }
    return point;
}
