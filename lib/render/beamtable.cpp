/*
 * Writes the results of a beam analysis as text cells and lines. rows() asks the analysis for a
 * reading of the beam entering and leaving an element in both planes and formats the numbers
 * through number(); tsv() puts header() in front and joins the cells with tabs. summary() is
 * separate and describes the planes as a whole. The header and the rows are built by different
 * loops whose order must agree.
 */
#include "lib/render/beamtable.h"

#include "lib/analysis/beamanalysis.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace beamtable {

namespace {

// Indexed by the plane number p, 0 for x and 1 for y, like the arrays of an element.
const char* const planeNames[2] = {"x", "y"};

// What BeamReading reads: an empty cell where there is no beam, "inf" for a
// plane wavefront.
std::string radius(const std::optional<BeamReading>& r)
{
    return r ? number(r->w) : std::string();
}

std::string wavefront(const std::optional<BeamReading>& r)
{
    return r ? number(r->R) : std::string();
}

}  // namespace

std::string number(double value)
{
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // end pointer it returns. On an error that end is the buffer's start, which gives an empty
    // cell.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

Row header()
{
    Row names = {"Element", "Kind", "z (mm)"};
    for (const char* p : planeNames) {
        const std::string plane = p;
        // Seven columns per plane after the three common ones, 17 in all. Adding or moving one
        // here needs the same change in rows(), or values end up under the wrong name.
        for (const char* column :
             {"w in ", "R in ", "w out ", "R out ", "waist z ", "waist w ", "Rayleigh range "})
            names.push_back(column + plane + " (mm)");
    }
    return names;
}

std::vector<Row> rows(const BeamAnalysis& analysis)
{
    std::vector<Row> table;
    table.reserve(analysis.elements.size());
    for (const BeamAnalysis::Element& e : analysis.elements) {
        Row row = {e.name, e.kind, number(e.z)};
        for (int p = 0; p < 2; ++p) {
            const std::optional<BeamReading> in = analysis.reading(e.qIn[p], p);
            const std::optional<BeamReading> out = analysis.reading(e.qOut[p], p);
            row.push_back(radius(in));
            row.push_back(wavefront(in));
            row.push_back(radius(out));
            row.push_back(wavefront(out));
            // An element holding several waists lists them in one cell each,
            // in path order.
            std::string cells[3];
            // The three cells grow in step, so the n-th entries of position, radius and Rayleigh
            // range belong to the same waist: waists at 12 and 40 give "12; 40" in the first.
            // Without a waist the cells stay empty but are still added, which keeps the columns
            // aligned.
            for (const BeamAnalysis::Waist& waist : e.waists[p]) {
                const double values[3] = {waist.z, waist.w, waist.rayleighRange};
                for (int c = 0; c < 3; ++c)
                    cells[c] += (cells[c].empty() ? "" : "; ") + number(values[c]);
            }
            for (std::string& cell : cells)
                row.push_back(std::move(cell));
        }
        table.push_back(std::move(row));
    }
    return table;
}

std::string tsv(const BeamAnalysis& analysis)
{
    std::string text;
    auto line = [&text](const Row& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0)
                text += '\t';
            // A tab or line break in a name would shift the columns.
            for (char c : cells[k])
                text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        }
        text += '\n';
    };
    line(header());
    for (const Row& row : rows(analysis))
        line(row);
    return text;
}

std::vector<std::string> summary(const BeamAnalysis& analysis)
{
    std::vector<std::string> lines;
    const BeamAnalysis::Plane* planes[2] = {&analysis.x, &analysis.y};
    for (int p = 0; p < 2; ++p) {
        const BeamAnalysis::Plane& plane = *planes[p];
        const GaussMatrix& m = plane.matrix;
        // B is a length and C its inverse, hence their units, while A and D have none. The half
        // trace comes from the analysis, not from the rounded A and D printed beside it.
        lines.push_back(std::string(planeNames[p]) + ": A = " + number(m.A) + "   B = "
                        + number(m.B) + " mm   C = " + number(m.C) + " /mm   D = " + number(m.D)
                        + "   (A + D) / 2 = " + number(plane.halfTrace)
                        + "   round-trip Gouy phase = "
                        + (plane.gouyDeg ? number(*plane.gouyDeg) + " deg" : std::string("none")));
    }
    return lines;
}

}  // namespace beamtable
