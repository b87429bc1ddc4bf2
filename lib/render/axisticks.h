// Ticks at round numbers for an axis of a printed figure: steps of 1, 2 or
// 5 times a power of ten, each labelled with as many decimals as the step
// needs and a point as decimal separator.
#ifndef QUON_LIB_RENDER_AXISTICKS_H
#define QUON_LIB_RENDER_AXISTICKS_H

#include <string>
#include <vector>

class AxisTicks {
public:
    struct Tick {
        double value = 0.0;
        std::string label;
    };

    // The round step that cuts [lo, hi] into about 'target' intervals (at
    // least one); 1 for a range that is empty or not finite.
    static double step(double lo, double hi, int target);
    // Every multiple of the step within [lo, hi] (ends included, within a
    // rounding of the step), lowest first.
    static std::vector<Tick> ticks(double lo, double hi, int target);
    // The smallest multiple of 'step' at or above v.
    static double roundUp(double v, double step);
    // "0.25" for 0.25 on a step of 0.05; "-0" never appears.
    static std::string label(double value, double step);
};

#endif  // QUON_LIB_RENDER_AXISTICKS_H
