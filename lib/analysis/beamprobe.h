// The beam at any position along one pass of a design, and the Gouy phase it
// has gathered since the reference plane: what a script asks for between the
// samples of the beam plot. The pass is the beam plot's (element 0 to the
// last; a linear cavity followed one way), the beam at the reference plane
// is BeamAnalysis's (a cavity's eigen beam, an open path's initial beam),
// and every factor is the one BeamAnalysis and the sampler apply, so a
// position on an element boundary gives exactly the analysis's beam there.
//
// Units: positions, radii and Rayleigh ranges in millimetres, phases in
// degrees. The accumulated Gouy phase of a beam parameter q crossing a
// matrix (A B; C D) grows by -arg(A + B / q): arctan(d / zR) for a length d
// of free space starting at a waist of Rayleigh range zR.
#ifndef QUON_LIB_ANALYSIS_BEAMPROBE_H
#define QUON_LIB_ANALYSIS_BEAMPROBE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/beamreading.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

class BeamProbe {
public:
    struct Plane {
        // The beam parameter at the position (inside a Brewster plate that
        // of the equivalent air path, as the sampler holds it); none where
        // the plane has no beam parameter at the reference plane.
        std::optional<Q> q;
        // What a person reads of q: real radii (sqrt(M^2) times the
        // embedded Gaussian's), physical inside a Brewster plate; none
        // without a beam.
        std::optional<BeamReading> reading;
        // Gouy phase gathered from the reference plane to here, degrees;
        // not-a-number without a beam.
        double gouyDeg = 0.0;
    };

    struct Point {
        double z = 0.0;
        // The element the position lies in, or in front of when it is on a
        // boundary; the element count at the far end of the pass.
        std::size_t element = 0;
        Plane x, y;
    };

    // The beam at z mm along the pass. On a boundary the beam is the one
    // arriving there, in front of every thin element at that position (the
    // initial beam at z = 0, the beam reaching a cavity's far end mirror at
    // the end). None, with one line in 'message', when the analysis refuses
    // the design (AnalysisReport::analyse), z is not within 0 to the length
    // of the pass, or z lies inside an element of length that cannot be
    // split.
    static std::optional<Point> at(const Setup& setup, double z, std::string* message = nullptr);

    // Per element, in path order, the Gouy phase gathered up to its entrance
    // and up to its exit, x and y: {in x, in y, out x, out y}, degrees,
    // not-a-number where a plane has no beam. 'analysis' is that of 'path'.
    struct ElementPhases {
        double in[2] = {0.0, 0.0};
        double out[2] = {0.0, 0.0};
    };
    static std::vector<ElementPhases> elementPhases(BeamPath& path, const BeamAnalysis& analysis);

    // -arg(A + B / q) in degrees: the Gouy phase a beam of parameter q
    // gathers crossing m; not-a-number when q carries no beam.
    static double gouyStep(const GaussMatrix& m, const Q& q);
};

#endif // QUON_LIB_ANALYSIS_BEAMPROBE_H
