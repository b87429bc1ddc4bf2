// The beam at every element as text: one row per element with its name,
// kind and entrance position, and for each plane the beam radius w and the
// wavefront radius R entering and leaving it and the waist inside it; and
// the lines above the table with both system matrices, their half traces
// and round-trip Gouy phases. Every number comes from BeamAnalysis, written
// as printf's "%.6g" in the C locale whatever the user's locale. No
// wxWidgets here, so it can be tested without a display.
//
// Units: positions and radii in mm, phases in degrees. A cell stays empty
// where there is no value: a plane without a beam, a beam parameter with no
// real radius (the edge of stability), an element without a waist inside
// it. A plane wavefront has the wavefront radius "inf".
#ifndef QUON_LIB_RENDER_BEAMTABLE_H
#define QUON_LIB_RENDER_BEAMTABLE_H

#include <string>
#include <vector>

class BeamAnalysis;

namespace beamtable {

using Row = std::vector<std::string>;

// The column names, in the order of the cells of every row.
Row header();
// One row per element, in path order.
std::vector<Row> rows(const BeamAnalysis& analysis);
// The header and the rows as tab-separated text, each line ending in "\n".
std::string tsv(const BeamAnalysis& analysis);
// One line per plane: its system matrix, (A + D) / 2 and the round-trip
// Gouy phase ("none" where the plane has none).
std::vector<std::string> summary(const BeamAnalysis& analysis);

// "%.6g" of the value in the C locale ("0.512345", "1.5e-07", "inf").
std::string number(double value);

}  // namespace beamtable

#endif  // QUON_LIB_RENDER_BEAMTABLE_H
