/*
 * Builds a table by tilting one element at a time and collecting the axis offsets that each tilt
 * causes, then turns such a table into text. make fills one row per tiltable element and tracks
 * the cell with the largest magnitude; when it cannot finish, the reason goes into the message.
 * tsv reads only the headings and offsets, so a caller has to look at the message itself.
 */
#include "lib/render/misalignmenttable.h"

#include "lib/render/beamtable.h"
#include "lib/analysis/misalignment.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace misalignmenttable {

Table make(const Setup& setup, Q::beamPlane_ plane, double urad)
{
    Table t;
    if (setup.configuration == BeamPath::open) {
        t.message = "An open path has no optical axis of its own: misalignment needs a linear cavity or a ring.";
        return t;
    }
    Setup named = setup;
    named.nameUnnamed();
    for (const Setup::Element& e : named.elements)
        t.elements.push_back(e.name);
    // Starting below zero lets an offset of exactly 0 become the worst cell, while not-a-number
    // fails the comparison and is never marked.
    double worst = -1.0;
    for (std::size_t k = 0; k < named.elements.size(); ++k) {
        if (!Misalignment::tiltable(named.elements[k].kind))
            continue;
        std::string why;
        const std::optional<Misalignment::Result> r = Misalignment::compute(named, {{k, urad}}, plane, &why);
        if (!r) {
            t.message = why;
            return t;
        }
        t.mirrors.push_back(named.elements[k].name + " (" + beamtable::number(urad) + " urad)");
        std::vector<double> row;
        for (const Misalignment::Element& e : r->elements) {
            row.push_back(e.offsetUm);
            if (std::fabs(e.offsetUm) > worst) {
                worst = std::fabs(e.offsetUm);
                // The row is not stored yet, so the current size of offsets is its index.
                t.worstRow = static_cast<int>(t.offsets.size());
                t.worstColumn = static_cast<int>(row.size()) - 1;
            }
        }
        t.offsets.push_back(std::move(row));
    }
    if (t.mirrors.empty())
        t.message = "The design has no mirror to tilt.";
    else if (t.worstRow < 0)
        t.message = "The round trip has no single axis: (A + D) / 2 = 1.";
    return t;
}

std::string tsv(const Table& table)
{
    std::string text = "Tilted mirror";
    for (const std::string& e : table.elements)
        text += "\t" + e + " (um)";
    text += "\n";
    for (std::size_t r = 0; r < table.mirrors.size(); ++r) {
        text += table.mirrors[r];
        // A not-a-number cell still gets its tab, which keeps later columns under their headings.
        for (double v : table.offsets[r])
            text += "\t" + (std::isnan(v) ? std::string() : beamtable::number(v));
        text += "\n";
    }
    return text;
}

}  // namespace misalignmenttable
