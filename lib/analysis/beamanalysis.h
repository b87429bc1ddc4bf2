// Everything a front end shows or exports about a beam path at one
// wavelength: the system matrix and stability of both transverse planes, the
// beam at the reference plane, the round-trip Gouy phase, and the beam at
// every element along the pass the beam plot shows. The window, the setup
// files, the command-line tool and the Python module all take their numbers
// from here, so they cannot disagree.
//
// Units: lengths, positions, beam radii w, wavefront radii R and Rayleigh
// ranges in millimetres; the wavelength in millimetres (1 um = 0.001);
// phases in degrees. The beam parameters are kept as they are; what a
// person reads of them (w, R, or no beam) is BeamReading's.
#ifndef QUON_LIB_ANALYSIS_BEAMANALYSIS_H
#define QUON_LIB_ANALYSIS_BEAMANALYSIS_H

#include <optional>
#include <string>
#include <vector>

#include "lib/optics/beampath.h"
#include "lib/analysis/beamreading.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/q.h"

class BeamAnalysis {
public:
    // The checks every front end shows, in these words. The window shows
    // them in its plot; reports list them under "warnings".
    static constexpr const char* invalidWavelengthWarning = "The Wavelength selected is not valid.";
    static constexpr const char* degenerateWarning =
        "The present cavity is degenerate (The system matrix is the unit matrix) or near degenerate.";
    static constexpr const char* endMirrorWarning =
        "First and last element of linear cavity must be end mirrors.";
    // "No Gaussian beam in x: ..." for a plane that has a beam parameter
    // but no beam (BeamReading): a cavity's round trip on the edge of
    // stability, an open path's initial beam without a real radius.
    static std::string noBeamWarning(Q::beamPlane_ plane, bool cavity);

    // A beam waist: where the wavefront of a plane is plane (BeamReading).
    struct Waist {
        double z = 0.0;              // position along the pass, mm
        double w = 0.0;              // waist radius, mm (the physical one, see Element)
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
        // The beam quality factor M^2 of this plane's beam: that of an open
        // path's initial beam, 1 for a cavity's eigen mode. q describes the
        // embedded Gaussian at the wavelength; the real beam is sqrt(M^2)
        // times as wide everywhere, with the same wavefronts and waist
        // positions (so its Rayleigh range is pi W0^2 / (M^2 lambda) = |Im q|).
        double m2 = 1.0;

        // What a person reads of q: none without q and where q carries no
        // beam (the edge of stability). Radii are the real ones (m2).
        std::optional<BeamReading> beam() const;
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
        // The waists of each plane in this element, along the pass: one on
        // the element's entrance, the first strictly inside it (only
        // scalable elements of positive length hold one), one on its exit.
        // A waist on a boundary is listed once: at the thin element there
        // (a flat mirror holding a waist), else at the element that starts
        // there, and at the far end of an open or linear path at the last
        // element (a ring ends where it starts). One within BeamReading's
        // rounding of a boundary is on it. Inside a
        // Brewster plate the radius is the physical one (interiorRadiusScale).
        // Radii are the real ones: sqrt(M^2) times the embedded Gaussian's.
        std::vector<Waist> waists[2];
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
    // The checks above that hold, in the order the window ranks them: the
    // wavelength, degeneracy, planes without a beam, the end mirrors.
    std::vector<std::string> warnings;
    bool warns(const std::string& warning) const;

    // What a person reads of a beam parameter of plane p (0 = x, 1 = y) of
    // this analysis, the qIn and qOut of its elements for instance: the
    // real radii, sqrt(M^2) times those of the embedded Gaussian q. Every
    // front end reads the analysis's beam parameters through here.
    std::optional<BeamReading> reading(const std::optional<Q>& q, int p) const;
    std::optional<BeamReading> reading(const std::optional<Q>& q, Q::beamPlane_ plane) const;
    // sqrt(M^2) of plane p (0 = x, 1 = y): real radius over embedded radius.
    double radiusFactor(int p) const;

    // Analyses the path at the wavelength (mm). For an open path the
    // initial beam of each plane is given by initialX and initialY (both,
    // or the path has no beam; a plane whose beam is not given has none);
    // for a cavity they are ignored. m2x and m2y are the beam quality of an
    // open path's initial beam (q is then the embedded Gaussian's); a
    // cavity's eigen modes have M^2 = 1 whatever is given. Every beam
    // parameter of the result carries 'wavelength' (an initial beam is
    // taken at it, keeping its index); nothing process-wide is read or
    // written, so analyses may run on several threads at once.
    static BeamAnalysis analyse(const BeamPath& path, double wavelength,
                                const std::optional<Q>& initialX = std::nullopt,
                                const std::optional<Q>& initialY = std::nullopt,
                                double m2x = 1.0, double m2y = 1.0);

    const Plane& plane(Q::beamPlane_ p) const;  // x for every value but y

    // Whether a matrix counts as degenerate (the unit matrix within 1e-5).
    static bool isDegenerate(const GaussMatrix& m);
    // The round-trip Gouy phase of a stable round trip, degrees in [0, 360);
    // none when the matrix is not stable.
    static std::optional<double> gouyPhase(const GaussMatrix& m);
};

#endif // QUON_LIB_ANALYSIS_BEAMANALYSIS_H
