/*
 * Checks a set of preferences against its ranges and compares two sets. The checks run in a fixed
 * order and the first value out of range decides the sentence returned, so a caller learns of one
 * problem at a time.
 */
#include "lib/design/preferences.h"

#include <locale>
#include <sstream>

namespace {

// With a point whatever the locale.
std::string text(double value)
{
    std::ostringstream out;
    // The classic locale also puts no grouping marks into large bounds. At the stream's default
    // six significant digits 100000 prints in full, while 1000000 would turn into 1e+06.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace

std::string Preferences::refusal() const
{
    // The range test is negated as a whole because comparisons with not-a-number are false;
    // testing for "below or above" would let it through.
    if (!(samplingStep >= minSamplingStep && samplingStep <= maxSamplingStep))
        return "The sampling step must lie between " + text(minSamplingStep) + " and "
               + text(maxSamplingStep) + " mm.";
    if (!(mapPoints >= minMapPoints && mapPoints <= maxMapPoints))
        return "The stability map takes " + text(minMapPoints) + " to " + text(maxMapPoints)
               + " points per axis.";
    if (!(sweepWidthX >= minSweepWidth && sweepWidthX <= maxSweepWidth))
        return "The default x sweep width must lie between " + text(minSweepWidth) + " and "
               + text(maxSweepWidth) + " in the parameter's unit.";
    if (!(sweepWidthY >= minSweepWidth && sweepWidthY <= maxSweepWidth))
        return "The default y sweep width must lie between " + text(minSweepWidth) + " and "
               + text(maxSweepWidth) + " in the parameter's unit.";
    if (!(resultDigits >= minResultDigits && resultDigits <= maxResultDigits))
        return "The result fields show " + text(minResultDigits) + " to " + text(maxResultDigits)
               + " digits after the point.";
    return std::string();
}

bool Preferences::operator==(const Preferences& other) const
{
    return samplingStep == other.samplingStep && mapPoints == other.mapPoints
           && sweepWidthX == other.sweepWidthX && sweepWidthY == other.sweepWidthY
           && resultDigits == other.resultDigits;
}
