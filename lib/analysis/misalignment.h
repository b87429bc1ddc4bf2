// Where the optical axis of a cavity goes when mirrors are tilted: the
// offset and angle of the perturbed axis at every element, in one plane.
//
// The 3x3 ABCDEF method: each element maps a ray (x, x') to
// (A x + B x' + E, C x + D x' + F); a mirror tilted by theta turns the beam
// it reflects by twice its tilt, so it adds F = 2 theta, E = 0; no other
// element is tilted. The axis is the ray that the whole round trip maps onto
// itself: (I - M) v = (E, F) of the round trip, which has a solution when
// (A + D) / 2 != 1. It is then followed from the reference plane along the
// pass from element 0 to the last.
//
// Sign convention: x and x' are those of the unfolded path the beam plot
// shows (x' = dx/ds along the beam), and a positive tilt turns the beam
// leaving the mirror towards +x. A mirror inside a linear cavity is met twice
// per round trip; between the two meetings the beam is reflected an even
// number of times, so the transverse frame has the same handedness and the
// mirror turns the beam by +2 theta both times. For a two-mirror cavity this
// makes a positive tilt move the mirror's centre of curvature towards +x.
//
// Units: tilts in microradians, offsets in micrometres, angles in
// microradians. Linear in the tilts.
#ifndef QUON_LIB_ANALYSIS_MISALIGNMENT_H
#define QUON_LIB_ANALYSIS_MISALIGNMENT_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

class Misalignment {
public:
    struct Tilt {
        std::size_t element = 0;  // position in the setup
        double urad = 0.0;
    };

    struct Element {
        int index = 0;
        std::string name;
        // The axis where the pass from element 0 to the last leaves the
        // element: on a thin element, the offset on it and the angle the
        // axis leaves it with. Not-a-number where the round trip has no
        // single axis ((A + D) / 2 = 1: a flat-flat cavity, a degenerate
        // one, any point on that edge of stability).
        double offsetUm = 0.0;
        double angleUrad = 0.0;
    };

    struct Result {
        Q::beamPlane_ plane = Q::x;
        std::vector<Element> elements;  // every element, in path order
    };

    // Whether an element of this kind can be tilted: the mirrors.
    static bool tiltable(MatrixGenerator::type kind);

    // The element a user names: its name (unnamed ones answer to the names
    // Setup::nameUnnamed gives) or, when no element has that name and it is
    // a plain non-negative integer, its 0-based position. None, with why in
    // 'message', when there is no such element or it is not a mirror.
    static std::optional<std::size_t> mirror(const Setup& setup, const std::string& text,
                                             std::string* message = nullptr);

    // The axis at every element for these tilts in one plane (x for every
    // value but y). None, with why in 'message', for an open path, a setup
    // that cannot become a path, or a tilt of an element that is no mirror
    // or not in the setup. Tilts of the same mirror add up.
    static std::optional<Result> compute(const Setup& setup, const std::vector<Tilt>& tilts,
                                         Q::beamPlane_ plane, std::string* message = nullptr);

    // {"plane": "x", "elements": [{"index", "name", "offset_um",
    // "angle_urad"}, ...]}, null where there is no single axis: what
    // quon-cli and the Python module hand out.
    static nlohmann::ordered_json toJson(const Result& result);
};

#endif // QUON_LIB_ANALYSIS_MISALIGNMENT_H
