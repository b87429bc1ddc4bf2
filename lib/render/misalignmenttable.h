// The table of View > Misalignment ...: each mirror of a cavity tilted on
// its own by the same angle, against the offset of the optical axis that
// tilt causes at every element (Misalignment), with the largest offset
// marked. Kept apart from the toolkit so that it can be checked directly.
#ifndef QUON_LIB_RENDER_MISALIGNMENTTABLE_H
#define QUON_LIB_RENDER_MISALIGNMENTTABLE_H

#include <string>
#include <vector>

#include "lib/optics/q.h"
#include "lib/design/setup.h"

namespace misalignmenttable {

struct Table {
    std::vector<std::string> elements;  // column heads: every element's name
    std::vector<std::string> mirrors;   // row heads: "M2 (10 urad)"
    // offsets[row][column] in um; not-a-number where there is no axis.
    std::vector<std::vector<double>> offsets;
    // The cell of the largest |offset|; -1 and -1 when there is none.
    int worstRow = -1;
    int worstColumn = -1;
    // Why there is no table (an open path, no mirror, no design); empty
    // otherwise.
    std::string message;
};

// Each mirror of 'setup' tilted by 'urad' in 'plane'.
Table make(const Setup& setup, Q::beamPlane_ plane, double urad);

// The table as tab-separated text, a header row first; numbers with six
// significant digits and a point, empty cells where there is no axis.
std::string tsv(const Table& table);

}  // namespace misalignmenttable

#endif  // QUON_LIB_RENDER_MISALIGNMENTTABLE_H
