/*
 * Turns a position on the beam plot into a line of text. read() holds the position to the sampled
 * range, finds the samples around it, interpolates the radius of each plane and takes the
 * element's name from elementAt(); text() then formats that Reading. Nothing is kept between
 * calls.
 */
#include "lib/render/plotreadout.h"

#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"

#include <charconv>
#include <cmath>

namespace plotreadout {

namespace {

// A radius the plot draws: Propagation::getSampleW() is not a number where
// a sample carries no beam.
bool realRadius(double w)
{
    return std::isfinite(w) && w >= 0.0;
}

std::string significant(double value, int digits)
{
    // std::to_chars ignores the locale and writes no terminator, so the string is built from the
    // two pointers; a failed conversion gives an empty text.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, digits);
    return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// Index of the first sample at or beyond z, as Propagation::getSampleQ(double)
// finds it: by bisection where the positions never decrease, which a check
// of the neighbours confirms, else by walking from the start.
unsigned firstAtOrBeyond(Propagation& samples, double z, unsigned n)
{
    unsigned lo = 0;
    unsigned hi = n;
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (samples.getSamplez(mid) < z)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A position that is not a number beside lo fails these comparisons, which sends the search to
    // the walk below.
    const bool consistent = (lo == n || samples.getSamplez(lo) >= z)
                            && (lo == 0 || samples.getSamplez(lo - 1) < z);
    if (consistent)
        return lo;
    unsigned k = 0;
    while (k < n && !(samples.getSamplez(k) >= z))
        ++k;
    return k;
}

}  // namespace

std::string elementAt(double z, const std::vector<BeamAnalysis::Element>& elements)
{
    const BeamAnalysis::Element* holder = nullptr;
    for (const BeamAnalysis::Element& e : elements) {
        // A thin element wins even over a holder found earlier, so the holder is only remembered
        // until the loop ends. With spaces from 0 to 100 and from 100 on and a lens at 100, z =
        // 100 gives the lens.
        if (e.length == 0.0 && e.z == z)
            return e.name;
        // Half open, so a shared boundary belongs to the element that starts there.
        if (!holder && e.z <= z && z < e.z + e.length)
            holder = &e;
    }
    if (holder)
        return holder->name;
    if (!elements.empty()) {
        const BeamAnalysis::Element& last = elements.back();
        // The half-open test above leaves the far end of the path without a holder.
        if (z == last.z + last.length)
            return last.name;
    }
    return std::string();
}

std::optional<Reading> read(Propagation& samples, double z, const std::vector<BeamAnalysis::Element>& elements)
{
    const int count = samples.getSamples();
    if (count < 1 || std::isnan(z))
        return std::nullopt;
    const unsigned n = static_cast<unsigned>(count);
    const double first = samples.getSamplez(0);
    const double last = samples.getSamplez(n - 1);
    if (z < first)
        z = first;
    if (z > last)
        z = last;

    Reading reading;
    reading.z = z;
    reading.element = elementAt(z, elements);
    unsigned k = firstAtOrBeyond(samples, z, n);
    // Happens when no sample position compares as at or beyond z, for example when the last one is
    // not a number.
    if (k >= n)
        k = n - 1;
    const double zk = samples.getSamplez(k);
    const bool onSample = k == 0 || zk == z;
    const double zPrev = onSample ? zk : samples.getSamplez(k - 1);
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    for (int p = 0; p < 2; ++p) {
        const double wk = samples.getSampleW(k, planes[p]);
        if (!realRadius(wk))
            continue;
        // The strict bracket keeps zk - zPrev above zero for the division below.
        if (onSample || !(zPrev < z && z < zk)) {
            reading.w[p] = wk;
            continue;
        }
        // A plane whose earlier sample has no radius stays empty; nothing is interpolated across
        // the edge of a gap.
        const double wPrev = samples.getSampleW(k - 1, planes[p]);
        if (!realRadius(wPrev))
            continue;
        // Samples at 10 and 20 with radii 0.2 and 0.4 give t = 0.5 and a radius of 0.3 at z = 15.
        const double t = (z - zPrev) / (zk - zPrev);
        reading.w[p] = wPrev + t * (wk - wPrev);
    }
    return reading;
}

std::string text(const Reading& reading)
{
    if (!reading.w[0] && !reading.w[1])
        return std::string();
    std::string line = "z = " + significant(reading.z, 4) + " mm";
    const char* const names[2] = {"w x = ", "w y = "};
    for (int p = 0; p < 2; ++p)
        if (reading.w[p])
            line += std::string("   ") + names[p] + significant(*reading.w[p], 4) + " mm";
    if (!reading.element.empty())
        line += "   " + reading.element;
    return line;
}

}  // namespace plotreadout
