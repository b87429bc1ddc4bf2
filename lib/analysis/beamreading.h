// How a beam parameter becomes the numbers a person reads. Every front end
// (the window, quon-cli, the Python module, the data files) shows a beam
// through this one rule, so that none of Q's internal sentinels (-1, -2)
// ever reaches a user as if it were a radius.
//
//  - No beam: q is not finite, Im q is zero or not a number (a round trip on
//    the edge of stability, a ray bundle), or the radius is not a positive
//    finite number (an invalid wavelength or index). The front ends show
//    it as an empty field, null in JSON, NaN in arrays, "nan" in files.
//  - A plane wavefront: |Re(1/q)| <= planeTolerance * |1/q|, that is
//    |Re q| <= planeTolerance * |q|. R is then +infinity. A waist that sits
//    on a flat mirror is found by a round-trip computation whose rounding
//    leaves Re q a few 1e-16 of |q| away from zero; reading that as
//    R = +-4e17 mm, with a sign that differs between the planes, says
//    nothing a designer could use.
//  - Otherwise R = |q|^2 / Re q: positive behind the waist (a diverging
//    wavefront), negative before it.
//
// q = z + i zR is the beam parameter in the medium at the point (Q's
// convention), so the waist and the Rayleigh range are those of the beam in
// that medium. Units: mm.
#ifndef QUON_LIB_ANALYSIS_BEAMREADING_H
#define QUON_LIB_ANALYSIS_BEAMREADING_H

#include <optional>

#include "lib/optics/q.h"

class BeamReading {
public:
    // Re(1/q) relative to |1/q| below which a wavefront counts as plane. A
    // real wavefront this flat has R > 1e10 Rayleigh ranges.
    static constexpr double planeTolerance = 1e-10;

    // The reading of q, or none when q carries no beam. radiusScale
    // multiplies the beam and waist radii: the equivalent beam parameter
    // inside a Brewster plate describes a tangential beam narrower than the
    // physical one by the plate's index (see Propagation).
    static std::optional<BeamReading> of(const Q& q, double radiusScale = 1.0);

    // Whether a finite q counts as a plane wavefront by the rule above.
    static bool plane(const Q& q);
    // of(q, radiusScale)->w, or not-a-number where of() finds no beam: the
    // radius alone, one square root, for searches over millions of samples.
    static double radius(const Q& q, double radiusScale = 1.0);

    double w = 0.0;              // beam radius (1/e^2 intensity), mm, > 0
    double R = 0.0;              // wavefront radius, mm; +infinity when plane
    double waistRadius = 0.0;    // radius of this beam's waist, mm
    double waistDistance = 0.0;  // from here along the beam to its waist, mm (-Re q)
    double rayleighRange = 0.0;  // |Im q|, mm
};

#endif // QUON_LIB_ANALYSIS_BEAMREADING_H
