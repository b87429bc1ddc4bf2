// Everything a front end shows or exports about a beam path at one
// wavelength: the system matrix and stability of both transverse planes, the
// beam at the reference plane, the round-trip Gouy phase, and the beam at
// every element along the pass the beam plot shows. The window, the setup
// files, the command-line tool and the Python module all take their numbers
// from here, so they cannot disagree.
//
// Units: lengths, positions, beam radii w, wavefront radii R and Rayleigh
// ranges in millimetres; the wavelength in millimetres (1 um = 0.001);
// phases in degrees. w and R are what Q::w() and Q::R() give, sentinels
// included (R = -1 for a plane wavefront, w = -1 or -2 where the beam
// parameter has no real radius).
#ifndef QUON_LIB_BEAMANALYSIS_H
#define QUON_LIB_BEAMANALYSIS_H

#include <optional>
#include <string>
#include <vector>

#include "lib/beampath.h"
#include "lib/gaussmatrix.h"
#include "lib/q.h"

class BeamAnalysis {
public:
    // Beam radius and wavefront radius of one plane at one position.
    struct Beam {
        double w = 0.0;  // mm
        double R = 0.0;  // mm; -1 for a plane wavefront
    };

    // A beam waist strictly inside an element.
    struct Waist {
        double z = 0.0;              // position along the pass, mm
        double w = 0.0;              // waist radius, mm
        double rayleighRange = 0.0;  // mm, in the medium at the waist: |Im q|
    };

    struct Plane {
        GaussMatrix matrix;       // BeamPath::systemMatrix of this plane
        double halfTrace = 0.0;   // (A + D) / 2
        bool stable = false;      // matrix.isStable()
        // The beam parameter at the reference plane (in front of element 0):
        // the eigen beam q0() of a cavity stable in this plane, the initial
        // beam of an open path; none otherwise.
        std::optional<Q> q;
        // Round-trip Gouy phase of a cavity stable in this plane, degrees in
        // [0, 360): cos = (A + D) / 2, sin = sign(B) sqrt(1 - ((A + D) / 2)^2).
        std::optional<double> gouyDeg;

        // w and R of q, when there is one.
        std::optional<Beam> beam() const;
    };

    struct Element {
        int index = 0;
        std::string name;
        std::string kind;      // display string of the kind
        double z = 0.0;        // entrance position along the pass, mm
        double length = 0.0;   // mm
        // Beam entering and leaving the element, per plane [0] = x, [1] = y;
        // none where the plane has no beam at the reference plane.
        std::optional<Q> qIn[2];
        std::optional<Q> qOut[2];
        // The waist of each plane when the beam passes through one strictly
        // inside the element (the first along the pass; one within rounding
        // of an end is on that end and not reported). Only scalable elements
        // of positive length can hold one, and only a beam with a finite,
        // non-zero Im q.
        std::optional<Waist> waist[2];
    };

    BeamPath::configuration configuration = BeamPath::cavity;
    double wavelength = 0.0;   // mm
    Plane x;
    Plane y;
    // The x round trip is the unit matrix within 1e-5 in every coefficient;
    // always false for an open path.
    bool degenerate = false;
    // The path can carry a beam: an open path, or a cavity stable in both
    // planes (not degenerate is not part of this).
    bool stable = false;
    double cavityLength = 0.0;  // one-way sum of the element lengths, mm
    double pathLength = 0.0;    // round trip of a linear cavity, one pass otherwise, mm
    // Every element in path order, along one pass from element 0 to the
    // last (a linear cavity is followed one way, as the beam plot shows it).
    std::vector<Element> elements;

    // Analyses the path at the wavelength (mm). For an open path the
    // initial beam of each plane is given by initialX and initialY (both,
    // or the path has no beam; a plane whose beam is not given has none);
    // for a cavity they are ignored. Sets the
    // process-wide default wavelength of Q to 'wavelength', as every beam
    // formula of the core reads it.
    static BeamAnalysis analyse(const BeamPath& path, double wavelength,
                                const std::optional<Q>& initialX = std::nullopt,
                                const std::optional<Q>& initialY = std::nullopt);

    const Plane& plane(Q::beamPlane_ p) const;  // x for every value but y

    // Whether a matrix counts as degenerate (the unit matrix within 1e-5).
    static bool isDegenerate(const GaussMatrix& m);
    // The round-trip Gouy phase of a stable round trip, degrees in [0, 360);
    // none when the matrix is not stable.
    static std::optional<double> gouyPhase(const GaussMatrix& m);
};

#endif // QUON_LIB_BEAMANALYSIS_H
