// What a designer asks of the solver: which parameters may move and how far,
// which beam they want, and how much stability margin it must keep.
//
// Texts as a user types them (quon-cli, the window's dialog):
//   variable  ELEMENT:PARAM=LO..HI              one parameter
//             ELEMENT:PARAM,ELEMENT:PARAM=LO..HI a tie: the parameters move together
//   move      ELEMENT=LO..HI                     a thin element's position along the path
//                                                (mm); the propagations before and after
//                                                it change, their sum stays, and neither
//                                                may become shorter than 0
//   target    ELEMENT:QUANTITY=VALUE[+-TOL][@WEIGHT]  or  QUANTITY=VALUE... for the
//             whole design. ELEMENT is a name or a 0-based position, as in
//             ParameterRef. "±" may stand for "+-".
// Quantities (radii in mm, phases in degrees):
//   w, wx, wy          beam radius where the beam leaves the element (w: both planes)
//   waist, waist_x, waist_y  the smallest radius inside the element (at a thin
//                      element the radius there)
//   round              wx = wy where the beam leaves the element (VALUE is ignored)
//   length             the cavity length; gouy_x, gouy_y the round-trip Gouy phases
#ifndef QUON_LIB_SOLVER_SOLVEPROBLEM_H
#define QUON_LIB_SOLVER_SOLVEPROBLEM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"

class BeamAnalysis;

class SolveProblem {
public:
    struct Variable {
        // The parameters set to the variable's value (one, or a tie).
        std::vector<ParameterRef> tie;
        // A move: the position of this element along the path instead.
        std::optional<std::size_t> moved;
        double lo = 0.0;
        double hi = 0.0;
        std::string text;  // as the user wrote it, for messages
    };

    enum class Quantity { w, wx, wy, waist, waistX, waistY, round, length, gouyX, gouyY };

    struct Target {
        std::optional<std::size_t> element;  // none: a whole-design quantity
        Quantity quantity = Quantity::w;
        double value = 0.0;
        std::optional<double> tolerance;  // absolute, in the quantity's unit
        double weight = 1.0;
        std::string key;  // "HR:w", "length": how results name it
    };

    std::vector<Variable> variables;
    std::vector<Target> targets;
    // Both planes stable with |(A + D)/2| <= 1 - margin; none: stable as
    // GaussMatrix::isStable judges it (a cavity needs a beam all the same).
    std::optional<double> margin;
    std::uint64_t seed = 0;

    // The texts above against 'setup'. None, with one line saying why in
    // 'message' (when given): an unknown element or parameter, bounds that
    // are not finite or not LO < HI, a move of an element without a
    // propagation on each side, an unknown quantity.
    static std::optional<Variable> parseVariable(const Setup& setup, const std::string& text,
                                                 std::string* message = nullptr);
    static std::optional<Variable> parseMove(const Setup& setup, const std::string& text,
                                             std::string* message = nullptr);
    static std::optional<Target> parseTarget(const Setup& setup, const std::string& text,
                                             std::string* message = nullptr);
    // "QUANTITY" alone; none when it is no quantity.
    static std::optional<Quantity> quantity(const std::string& word);
    static bool wholeDesign(Quantity q);

    // The tolerance a target without one is held to.
    static double defaultTolerance(const Target& target);

    // What a target reads of an analysis (the numbers the window shows):
    // its quantity, for "w" and "waist" the plane farther from the value,
    // for "round" wx - wy; not-a-number where there is no beam. With
    // 'meanRadius', (wx + wy) / 2 for "round" (0 otherwise), which scales
    // a "round" target without a tolerance. The solver and the tolerance
    // analysis both judge a design by these two.
    static double achieved(const BeamAnalysis& analysis, const Target& target, double* meanRadius = nullptr);
    // 'achieved' within the target's tolerance (the default one where none
    // was typed; for "round" a millionth of meanRadius); false for
    // not-a-number.
    static bool within(const Target& target, double achieved, double meanRadius);
    // The radius (mm) where the beam leaves element e in plane 0 (x) or 1
    // (y), or with 'smallest' the smallest inside it; not-a-number where
    // there is no beam or no element e.
    static double radius(const BeamAnalysis& analysis, std::size_t e, int plane, bool smallest);
};

#endif // QUON_LIB_SOLVER_SOLVEPROBLEM_H
