/*
 * Chooses round tick positions for a range and writes their labels. ticks() takes its spacing from
 * step(), counts in whole multiples of it and hands the same step to label(), which derives the
 * number of decimals from it. roundUp() moves an axis end to such a multiple. A slack of 1e-9 in
 * the roundings keeps floating-point noise from losing a tick at an end of the range.
 */
#include "lib/render/axisticks.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

double AxisTicks::step(double lo, double hi, int target)
{
    const double span = hi - lo;
    if (!std::isfinite(span) || !(span > 0.0))
        return 1.0;
    const double raw = span / std::max(1, target);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(power > 0.0) || !std::isfinite(power))
        return 1.0;
    // Rounding the multiplier up keeps the intervals near or below the target: [0, 0.9] with
    // target 4 gives raw 0.225, power 0.1 and step 0.5.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    return 10.0 * power;
}

double AxisTicks::roundUp(double v, double step)
{
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(v))
        return v;
    const double k = std::ceil(v / step - 1e-9);
    return k * step;
}

std::vector<AxisTicks::Tick> AxisTicks::ticks(double lo, double hi, int target)
{
    std::vector<Tick> out;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return out;
    const double s = step(lo, hi, target);
    const double first = std::ceil(lo / s - 1e-9);
    const double last = std::floor(hi / s + 1e-9);
    // A step too fine for the doubles of the range gives no ticks rather
    // than millions.
    if (!(last - first < 1000.0))
        return out;
    // Multiplying a counter, rather than adding up steps, keeps rounding errors from accumulating.
    for (double k = first; k <= last; k += 1.0) {
        const double v = k * s;
        out.push_back(Tick{v, label(v, s)});
    }
    return out;
}

std::string AxisTicks::label(double value, double step)
{
    if (std::abs(value) < std::abs(step) * 1e-9)
        value = 0.0;
    std::ostringstream s;
    s.imbue(std::locale::classic());
    // The step's decimal exponent sets the decimals: 0.05 gives e = -2, so two of them.
    const double e = std::floor(std::log10(std::abs(step)) + 1e-9);
    const double big = std::max(std::abs(value), std::abs(step));
    if (e >= -5 && big < 1e7) {
        s << std::fixed << std::setprecision(static_cast<int>(std::max(0.0, -e))) << value;
    } else {
        // Far from one, the significant digits the step leaves.
        const double lead = value == 0.0 ? e : std::floor(std::log10(std::abs(value)) + 1e-9);
        // For 1.25e7 on a step of 5e5, lead is 7 and e is 5, which leaves two decimals:
        // "1.25e+07".
        s << std::scientific << std::setprecision(static_cast<int>(std::clamp(lead - e, 0.0, 15.0))) << value;
    }
    std::string text = s.str();
    // A small negative value can still round to "-0.00"; its sign goes.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}
