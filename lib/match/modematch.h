// Mode matching: which thin lenses, and where, turn a source beam into a
// target mode (a waist, or a cavity's eigen mode at one of its elements).
//
// Everything lies on one straight axis in air, positions z in millimetres
// increasing along the beam. A beam is held per transverse plane as its
// embedded Gaussian: where its waist is and its Rayleigh range, so that its
// beam parameter at any z is q(z) = (z - waist) + i zR (Q's convention).
// A beam of quality M^2 > 1 is the embedded Gaussian of radius w / sqrt(M^2)
// (w the real radius); its overlap is that of the embedded Gaussian, and
// the waists reported are real radii, sqrt(M^2) times the embedded ones.
//
// The overlap of two beams at one plane and one wavelength is, per plane,
//     eta = 4 |Im q1 Im q2| / |q1* - q2|^2,
// and a solution's overlap is the product over the x and y planes.
//
// Each lens is one focal length of a list, or free between two focal
// lengths of the same sign, at a position inside its region. With two
// lenses the first stands before the second, at least minSpacing ahead of
// it. The target's reference plane lies behind the last lens (a cavity is
// downstream of its lenses; a waist ahead of the last lens would be a
// virtual one), inside the target's range, and the lenses behind where the
// source beam starts (a design's output). Every combination of focal
// lengths is searched on a grid over its positions (and free focal lengths,
// as powers 1/f), every local maximum of the grid polished by NLopt's
// BOBYQA; maxima closer than 1e-4 of the box are one. A target whose
// position may move is put, for each lens placement, where the overlap is
// highest (in closed form for one plane or equal planes).
//
// Nothing throws; bad input ends in a message.
#ifndef QUON_LIB_MATCH_MODEMATCH_H
#define QUON_LIB_MATCH_MODEMATCH_H

#include <complex>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/design/setup.h"

class ModeMatch {
public:
    static constexpr double inf = std::numeric_limits<double>::infinity();

    // One plane of a beam: its embedded Gaussian's waist position and
    // Rayleigh range (mm, > 0).
    struct Plane {
        double waistZ = 0.0;
        double rayleigh = 0.0;
    };

    struct Beam {
        Plane x;
        Plane y;
        double m2x = 1.0;  // beam quality of each plane, >= 1
        double m2y = 1.0;
        // Where the beam exists from (mm): a design's output starts at 0;
        // a typed waist is a beam everywhere (-inf).
        double start = -inf;
    };

    // A mode per plane relative to the target's reference plane Z: the
    // waist at Z + offset, of Rayleigh range rayleigh (mm, > 0). Z is
    // fixed (lo == hi), in [lo, hi], or anywhere (lo = -inf, hi = +inf).
    struct Target {
        double offset[2] = {0.0, 0.0};
        double rayleigh[2] = {0.0, 0.0};
        double lo = -inf;
        double hi = inf;
    };

    // A lens: a focal length of the list (mm, nonzero, finite), or, when
    // the list is empty, a free one in [freeFrom, freeTo] (same sign), at a
    // position in [from, to] (mm).
    struct Lens {
        std::vector<double> focalLengths;
        double freeFrom = 0.0;
        double freeTo = 0.0;
        double from = 0.0;
        double to = 0.0;
    };

    struct Problem {
        double wavelength = 0.0;  // mm (1 um = 0.001)
        Beam source;
        Target target;
        std::vector<Lens> lenses;  // one or two, in order along the axis
        double minSpacing = 0.0;   // mm, between the two lenses
        // Local maxima of lower overlap are not solutions.
        double minOverlap = 0.5;
    };

    struct PlacedLens {
        double f = 0.0;  // mm
        double z = 0.0;  // mm
    };

    struct Solution {
        std::vector<PlacedLens> lenses;
        double overlap = 0.0;  // product over the planes, 0 to 1
        double overlapX = 0.0;
        double overlapY = 0.0;
        // The overlap lost when the most critical lens moves by 1 mm, to
        // second order in the move, the target staying where it is:
        // max over lenses of |d eta/dz| + |d2 eta/dz2| / 2, per mm.
        double sensitivity = 0.0;
        double targetZ = 0.0;  // where the target's reference plane is (mm)
        // The beam behind the last lens: its waist per plane (real radius
        // and position, mm).
        double waistW[2] = {0.0, 0.0};
        double waistZ[2] = {0.0, 0.0};
    };

    struct Result {
        // By overlap (equal to 1e-9), then by sensitivity, lowest first.
        std::vector<Solution> solutions;
        std::size_t combinations = 0;  // combinations of focal lengths searched
        bool cancelled = false;
    };

    // Told the fraction done (0 to 1) after each combination; answering
    // false cancels the search, which returns what it found so far.
    using Progress = std::function<bool(double fraction)>;

    // Lists longer than this are refused: the search of two lenses costs
    // the square of the list.
    static constexpr std::size_t maxLenses = 2000;
    // Combinations of focal lengths beyond this are refused (a few minutes).
    static constexpr std::size_t maxCombinations = 100000;

    // None, with one line in 'message', for a problem that is not one: a
    // wavelength, beam or target that is not positive and finite where it
    // must be, not one or two lenses, an empty or too long list, a focal
    // length of 0 or not finite, a region not finite or with from > to, a
    // free range across 0, a negative or non-finite spacing, a target range
    // with lo > hi, too many combinations.
    static std::optional<Result> solve(const Problem& problem, const Progress& progress = Progress(),
                                       std::string* message = nullptr);

    // eta above for two beam parameters (mm) at one plane; 0 when either
    // carries no beam (Im q = 0, not finite).
    static double overlap(std::complex<double> q1, std::complex<double> q2);

    // A round beam with its waist of real radius w0 (mm) at z (mm).
    static Beam waist(double w0, double z, double m2, double wavelength);
    // A round waist target of radius w0 (mm) at Z in [lo, hi].
    static Target waistTarget(double w0, double wavelength, double lo, double hi);

    // The beam where it leaves 'element' (a name or a 0-based position) of
    // the design, analysed as AnalysisReport does at the design's
    // wavelength: an open path's beam, or a cavity's eigen mode. That plane
    // is z = 0 of the axis; the source starts there.
    static std::optional<Beam> beamFromDesign(const Setup& setup, const std::string& element,
                                              std::string* message = nullptr);
    // The same mode as a target: the element's plane is the target's
    // reference plane, in [lo, hi].
    static std::optional<Target> targetFromDesign(const Setup& setup, const std::string& element, double lo,
                                                  double hi, std::string* message = nullptr);

    // Stock focal lengths, mm: 25 ... 1000 and their negatives.
    static std::vector<double> stockLenses();

    // The open path of a solution: the source beam as the initial beam
    // where the path starts (the source's start, else the earlier of its
    // waist and the first lens), propagations and lenses, ending at the
    // target's reference plane (when it lies behind the last lens).
    // Wavelength in the setup in micrometres.
    static Setup toSetup(const Problem& problem, const Solution& solution);

    // {"solutions": [{"lenses": [{"f_mm":, "z_mm":}, ...], "overlap":,
    // "sensitivity_per_mm":, "waist": {"w_mm":, "z_mm":}}, ...]}; the
    // waist is the x plane's (the planes share it unless the source or the
    // lenses differ between them). Non-finite numbers as "inf", "-inf", "nan".
    static nlohmann::ordered_json toJson(const Result& result);
};

#endif // QUON_LIB_MATCH_MODEMATCH_H
