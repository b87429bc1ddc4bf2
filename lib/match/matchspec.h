// The texts a user types for mode matching (quon-cli's options, the
// Python module's arguments), read into numbers with a point as decimal
// separator whatever the locale. Lengths in millimetres.
//
//   source  "w0=MM,z=MM[,m2=M2]"   a waist of real radius w0 at z, beam quality M^2 >= 1
//   target  "w0=MM"                a waist anywhere behind the last lens
//           "w0=MM,z=MM"           a waist at z
//           "w0=MM,z=LO..HI"       a waist somewhere in [LO, HI]
//           "z=MM", "z=LO..HI", "" where a design's element gives the mode
//                                  (the element's plane at z)
//   range   "LO..HI"               finite, LO <= HI
//   lenses  "F1,F2,..."            focal lengths (mm, finite, not 0)
//           "LO..HI"               one free focal length between LO and HI (one sign)
//   lens file  one focal length per line, first on the line (anything after
//           white space, a comma, a semicolon or a tab is a note); blank lines
//           and lines starting with '#' are skipped
// Keys come in any order, each once. Every refusal is one line naming the
// text. Lists are refused beyond ModeMatch::maxLenses focal lengths.
#ifndef QUON_LIB_MATCH_MATCHSPEC_H
#define QUON_LIB_MATCH_MATCHSPEC_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lib/match/modematch.h"

class MatchSpec {
public:
    struct Waist {
        std::optional<double> w0;  // mm, > 0
        double lo = -ModeMatch::inf;  // where the waist (or the element's plane) may be, mm
        double hi = ModeMatch::inf;
        double m2 = 1.0;
    };

    struct Range {
        double lo = 0.0;
        double hi = 0.0;
    };

    // Lens files larger than this are refused before they are read.
    static constexpr std::size_t maxFileBytes = 1024 * 1024;

    // "w0=MM,z=MM[,m2=M2]": w0 and z required.
    static std::optional<Waist> parseSource(const std::string& text, std::string* message = nullptr);
    // With 'needsWaist' w0 is required; without it (a design's mode) it is
    // refused, and only z may be given.
    static std::optional<Waist> parseTarget(const std::string& text, bool needsWaist,
                                            std::string* message = nullptr);
    static std::optional<Range> parseRange(const std::string& text, std::string* message = nullptr);
    // A list, or (empty list) a free lens in 'free'.
    static std::optional<ModeMatch::Lens> parseLenses(const std::string& text, std::string* message = nullptr);
    static std::optional<std::vector<double>> parseLensFile(const std::string& contents,
                                                            std::string* message = nullptr);
    // Reads the file at 'path' and parses it; the message names the file.
    static std::optional<std::vector<double>> readLensFile(const std::string& path, std::string* message = nullptr);
};

#endif // QUON_LIB_MATCH_MATCHSPEC_H
