// How a beam path is closed on itself, and the words for it. Setup files,
// reports, quon-cli, the Python module and the window all read and write
// a configuration through here, so a word typed in one is the word shown in
// the others.
#ifndef QUON_LIB_OPTICS_PATHCONFIGURATION_H
#define QUON_LIB_OPTICS_PATHCONFIGURATION_H

#include <array>
#include <optional>
#include <string>

class PathConfiguration {
public:
    // Fixed underlying type: any int converted from a user choice is a valid
    // value, and BeamPath::systemMatrix reports the ones that are not a
    // configuration.
    enum configuration : int {
        open = 0,    // a beam enters at element 0 and leaves after the last
        cavity = 1,  // linear (standing-wave) cavity between two end mirrors
        ring = 2     // after the last element the beam returns to element 0
    };

    // Every configuration, in the order they are offered to choose from.
    static const std::array<configuration, 3>& all();

    // "linear", "ring" or "open": the word of setup files, reports, quon-cli
    // and Python. A value that is no configuration reads "linear", the
    // configuration a new path has.
    static const char* word(configuration c);
    // "Linear", "Ring" or "Open": the window's choice and the path's listing;
    // empty for a value that is no configuration.
    static const char* title(configuration c);
    // The configuration 'text' is the word of (exactly); none for anything
    // else.
    static std::optional<configuration> named(const std::string& text);
    // The words in the order of all(), each between 'quote's, the last two
    // joined by 'lastJoin': wordList("'", " and ") is
    // "'linear', 'ring' and 'open'".
    static std::string wordList(const std::string& quote, const std::string& lastJoin);
};

#endif  // QUON_LIB_OPTICS_PATHCONFIGURATION_H
