// What the user sets once for every design: how finely the beam plot is
// sampled, how fine the stability map is, what the range controls start
// with, and how many digits the result fields show. The defaults are the
// program's behaviour without any preferences.
//
// A plain value with its valid ranges; the window keeps it in the user's
// configuration and never stores one that refusal() objects to.
#ifndef QUON_LIB_DESIGN_PREFERENCES_H
#define QUON_LIB_DESIGN_PREFERENCES_H

#include <string>

class Preferences {
public:
    // Step of the beam plot's samples inside elements that can be cut
    // (free space, ducts, Brewster plates), mm. Below a micrometre the plot
    // would spend its whole sample budget on the first long element.
    double samplingStep = 0.1;
    static constexpr double minSamplingStep = 0.001;
    static constexpr double maxSamplingStep = 1000.0;

    // Grid values per axis of the stability map (points x points).
    int mapPoints = 300;
    static constexpr int minMapPoints = 10;
    static constexpr int maxMapPoints = 1000;

    // What the range controls hold at the start: the full width of each
    // sweep in the parameter's own unit (mm, rad, ...), any real number in
    // the range.
    double sweepWidthX = 10.0;
    double sweepWidthY = 10.0;
    static constexpr double minSweepWidth = 0.0;
    static constexpr double maxSweepWidth = 100000.0;

    // Digits after the point in the result fields (printf's "%.Nf").
    int resultDigits = 6;
    static constexpr int minResultDigits = 0;
    static constexpr int maxResultDigits = 15;

    // Empty when every value lies in its range (bounds included); otherwise
    // a sentence naming the first value that does not and its range.
    // Not-a-number lies in no range.
    std::string refusal() const;

    bool operator==(const Preferences& other) const;
    bool operator!=(const Preferences& other) const { return !(*this == other); }
};

#endif  // QUON_LIB_DESIGN_PREFERENCES_H
