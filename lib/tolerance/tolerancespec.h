// What a tolerance analysis asks: how far each parameter of a built design
// may stray from its drawing, and which beam every built copy must still
// give.
//
// Texts as a user types them (quon-cli, the Python module):
//   spread  ELEMENT:PARAM=abs:HALF[:uniform|normal]
//           ELEMENT:PARAM=rel:FRACTION[:uniform|normal]
//           abs: HALF in the parameter's own unit (mm, rad, ...);
//           rel: FRACTION of the design's value (0.01 for 1 %).
//           uniform (the default): anywhere in value +- HALF, each value
//           as likely; normal: HALF is the standard deviation.
//   target  [ELEMENT:]QUANTITY=VALUE+-TOL ("±" may stand for "+-"): the
//           solver's quantities and their units (SolveProblem), with a
//           tolerance, which a built copy either meets or not.
#ifndef QUON_LIB_TOLERANCE_TOLERANCESPEC_H
#define QUON_LIB_TOLERANCE_TOLERANCESPEC_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"
#include "lib/solver/solveproblem.h"

class ToleranceSpec {
public:
    enum class Kind { absolute, relative };
    enum class Shape { uniform, normal };

    struct Spread {
        ParameterRef parameter;
        Kind kind = Kind::absolute;
        // abs: in the parameter's unit; rel: a fraction of its value. Positive
        // and finite.
        double half = 0.0;
        Shape shape = Shape::uniform;
        std::string key;  // "OC:ROC", as results name it
    };

    std::vector<Spread> spreads;
    std::vector<SolveProblem::Target> targets;
    // The same seed draws the same designs.
    std::uint64_t seed = 0;

    // One spread of 'setup'. None, with one line saying why in 'message':
    // an unknown element or parameter, a kind other than abs and rel, a
    // HALF that is not a positive finite number, a shape other than uniform
    // and normal, a relative spread of a parameter whose value is 0 or not
    // finite.
    static std::optional<Spread> parseSpread(const Setup& setup, const std::string& text,
                                             std::string* message = nullptr);
    // One target: SolveProblem::parseTarget, which must carry a tolerance
    // and no weight (a built copy meets a target or not).
    static std::optional<SolveProblem::Target> parseTarget(const Setup& setup, const std::string& text,
                                                           std::string* message = nullptr);
    // The whole: at least one spread, no parameter spread twice, no
    // target quantity asked twice.
    bool check(std::string* message = nullptr) const;
};

#endif // QUON_LIB_TOLERANCE_TOLERANCESPEC_H
