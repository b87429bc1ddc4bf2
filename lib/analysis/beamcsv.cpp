/*
 * Turns the samples of a Propagation into comma-separated text and streams it through a
 * ReplaceFile. write() puts header() first, then row() for each sample index in ascending order,
 * and with samples to write it reports success only once commit() has succeeded.
 */
#include "lib/analysis/beamcsv.h"

#include <limits>
#include <optional>

#include "lib/analysis/beamreading.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/propagation.h"
#include "lib/io/replacefile.h"

std::string BeamCsv::header()
{
    return "z (mm),w_x (mm),R_x (mm),w_y (mm),R_y (mm)\n";
}

std::string BeamCsv::row(Propagation& samples, unsigned int i)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A plane without a reading still fills its two columns, with nan, so every row has five.
    const std::optional<BeamReading> rx = samples.getSampleReading(i, Q::x);
    const std::optional<BeamReading> ry = samples.getSampleReading(i, Q::y);
    const auto n = [](double v) { return numbertext::formatShortest(v); };
    return n(samples.getSamplez(i)) + "," + n(rx ? rx->w : nan) + "," + n(rx ? rx->R : nan) + ","
           + n(ry ? ry->w : nan) + "," + n(ry ? ry->R : nan) + "\n";
}

bool BeamCsv::write(Propagation& samples, const std::string& file, std::string* reason)
{
    const int n = samples.getSamples();
    if (n <= 0)
        return true;
    ReplaceFile out;
    out.open(file);
    std::string text = header();
    for (int k = 0; k < n; ++k) {
        text += row(samples, static_cast<unsigned int>(k));
        // Handing the text over at 64 KiB keeps memory bounded however many samples there are.
        if (text.size() >= 64 * 1024) {
            out.write(text.data(), text.size());
            text.clear();
        }
    }
    out.write(text.data(), text.size());
    if (out.commit())
        return true;
    if (reason)
        *reason = out.failure();
    return false;
}
