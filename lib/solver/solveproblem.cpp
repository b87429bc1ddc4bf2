/*
 * Turns the texts a user types for variables, moves and targets into checked structures, and reads
 * from a beam analysis what a target asks for. The three parsers share one pattern: split at the
 * last '=', check the right side, look the element up in the setup, and on failure return none
 * with a line in 'message'. On the reading side radius() supplies one plane's beam radius,
 * achieved() builds a target's number from it, and within() compares that number with the
 * tolerance. Missing beams travel through these as not-a-number, so no separate error path is
 * needed.
 */
#include "lib/solver/solveproblem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamreading.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/io/numbertext.h"
#include "lib/design/parameterref.h"

namespace {

// T appears in no argument, so callers must name it, as in refuse<Variable>(message, why).
template <typename T>
std::optional<T> refuse(std::string* message, std::string why)
{
    // 'message' may be null: the parsers take it as an optional argument and pass it on unchecked.
    if (message)
        *message = std::move(why);
    return std::nullopt;
}

std::string trim(const std::string& text)
{
    // Strips spaces and tabs only; a line break stays in the text and reaches the number or name
    // parser.
    const std::size_t begin = text.find_first_not_of(" \t");
    // Blank text has to leave here: with begin at npos the substr below would throw.
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// "LO..HI" with LO < HI, both finite.
bool parseBounds(const std::string& text, double& lo, double& hi, std::string* message)
{
    // The first ".." splits the text, so a decimal point does no harm: "0.5..2.5" is cut at index
    // 3 into "0.5" and "2.5".
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos
        || !numbertext::parseWholeNumber(trim(text.substr(0, dots)), lo)
        || !numbertext::parseWholeNumber(trim(text.substr(dots + 2)), hi)) {
        if (message)
            *message = "'" + text + "' is not a range LO..HI";
        return false;
    }
    // !(lo < hi) refuses equal bounds as well as reversed ones. The solver divides by hi - lo to
    // scale a variable to 0..1, so "5..5" must not get through.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) {
        if (message)
            *message = "the range '" + text + "' needs finite bounds with LO < HI";
        return false;
    }
    return true;
}

bool isPropagation(const Setup& setup, std::size_t i)
{
    // The bounds check lets parseMove ask about the neighbour after the last element: one past the
    // end simply counts as no propagation.
    return i < setup.elements.size() && setup.elements[i].kind == MatrixGenerator::propagation;
}

} // namespace

// Words are matched exactly, case included and untrimmed: "W" is no quantity, nor is the " w" left
// over from "HR: w".
std::optional<SolveProblem::Quantity> SolveProblem::quantity(const std::string& word)
{
    static const std::pair<const char*, Quantity> words[] = {
        {"w", Quantity::w},           {"wx", Quantity::wx},           {"wy", Quantity::wy},
        {"waist", Quantity::waist},   {"waist_x", Quantity::waistX},  {"waist_y", Quantity::waistY},
        {"round", Quantity::round},   {"length", Quantity::length},   {"gouy_x", Quantity::gouyX},
        {"gouy_y", Quantity::gouyY},
    };
    for (const auto& entry : words)
        if (word == entry.first)
            return entry.second;
    return std::nullopt;
}

// parseTarget uses this in both directions: these quantities are refused with an element and the
// others without one. A parsed target therefore has its element set exactly when its quantity is
// read at an element.
bool SolveProblem::wholeDesign(Quantity q)
{
    return q == Quantity::length || q == Quantity::gouyX || q == Quantity::gouyY;
}

// The floor of 1e-3 keeps the tolerance above zero for a target of 0, which gets 1e-9; a value of
// 0.25 gets 2.5e-7.
double SolveProblem::defaultTolerance(const Target& target)
{
    // Far below any length a laboratory can set, far above the rounding of
    // the analysis.
    return 1e-6 * std::max(std::fabs(target.value), 1e-3);
}

std::optional<SolveProblem::Variable> SolveProblem::parseVariable(const Setup& setup, const std::string& text,
                                                                std::string* message)
{
    // The last '=' is the split, since a range holds none; an '=' inside an element's name thus
    // stays on the left side.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos)
        return refuse<Variable>(message, "'" + text + "' is not ELEMENT:PARAM=LO..HI");
    Variable v;
    v.text = text;
    if (!parseBounds(text.substr(equals + 1), v.lo, v.hi, message))
        return std::nullopt;
    // A tie lists its parameters with commas; element names may not hold
    // one here.
    std::string names = text.substr(0, equals);
    std::size_t start = 0;
    // With <= an empty piece after a trailing comma is still looked up: "A:d," has size 4, start
    // becomes 4, and the empty text goes to resolve() instead of being dropped silently. Starting
    // at size() is still valid for substr.
    while (start <= names.size()) {
        const std::size_t comma = names.find(',', start);
        const std::string one = trim(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        std::string why;
        const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, one, &why);
        if (!ref)
            return refuse<Variable>(message, why);
        v.tie.push_back(*ref);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return v;
}

// A move stores the element's index and leaves the tie empty; that is how later code tells the two
// kinds of variable apart. Its bounds are absolute positions along the path in mm, not shifts from
// where the element stands.
std::optional<SolveProblem::Variable> SolveProblem::parseMove(const Setup& setup, const std::string& text,
                                                            std::string* message)
{
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos)
        return refuse<Variable>(message, "'" + text + "' is not ELEMENT=LO..HI");
    Variable v;
    v.text = text;
    if (!parseBounds(text.substr(equals + 1), v.lo, v.hi, message))
        return std::nullopt;
    const std::optional<std::size_t> element = ParameterRef::elementOf(setup, trim(text.substr(0, equals)), message);
    if (!element)
        return std::nullopt;
    // The test for 0 comes first because the index is unsigned and *element - 1 would wrap around.
    if (*element == 0 || !isPropagation(setup, *element - 1) || !isPropagation(setup, *element + 1))
        return refuse<Variable>(message, setup.elementLabel(*element)
                                             + " cannot move: it needs a Propagation on each side");
    // Within the bounds both neighbouring propagations keep a length of at
    // least 0.
    std::string why;
    // Lengths are taken from the built path rather than from the setup's elements, so a setup that
    // gives no path cannot have a move.
    const std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path)
        return refuse<Variable>(message, why);
    // z is the element's present position, the summed length of what stands before it. With
    // propagations of 100 and 50 mm around element 1, z is 100, before 100 and after 50, so bounds
    // from 0 to 150 are accepted.
    double z = 0.0;
    for (std::size_t k = 0; k < *element; ++k)
        z += path->getElement(static_cast<unsigned int>(k))->getDistance();
    const double before = path->getElement(static_cast<unsigned int>(*element - 1))->getDistance();
    const double after = path->getElement(static_cast<unsigned int>(*element + 1))->getDistance();
    // Written as negated comparisons so that a not-a-number length refuses the move instead of
    // passing.
    if (!(v.lo >= z - before) || !(v.hi <= z + after))
        return refuse<Variable>(message, setup.elementLabel(*element) + " can move from "
                                             + numbertext::formatShortest(z - before) + " to "
                                             + numbertext::formatShortest(z + after)
                                             + " mm: the propagations beside it would be shorter than 0");
    v.moved = element;
    return v;
}

std::optional<SolveProblem::Target> SolveProblem::parseTarget(const Setup& setup, const std::string& text,
                                                            std::string* message)
{
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos)
        return refuse<Target>(message, "'" + text + "' is not ELEMENT:QUANTITY=VALUE");
    Target t;
    const std::string left = trim(text.substr(0, equals));
    // The last colon separates the quantity, so an element name may itself contain colons.
    const std::size_t colon = left.rfind(':');
    const std::string word = colon == std::string::npos ? left : left.substr(colon + 1);
    const std::optional<Quantity> q = quantity(word);
    if (!q)
        return refuse<Target>(message, "'" + word
                                           + "' is no quantity: w, wx, wy, waist, waist_x, waist_y, "
                                             "round, length, gouy_x or gouy_y");
    t.quantity = *q;
    if (colon != std::string::npos) {
        if (wholeDesign(*q))
            return refuse<Target>(message, "'" + word + "' belongs to the whole design: write '" + word
                                               + "=VALUE'");
        const std::optional<std::size_t> element = ParameterRef::elementOf(setup, left.substr(0, colon), message);
        if (!element)
            return std::nullopt;
        t.element = element;
        // The key needs a name even where the user gave a position or the element has none. Naming
        // is done on a copy, which leaves the caller's setup as it was.
        Setup named = setup;
        named.nameUnnamed();
        t.key = named.elements[*element].name + ":" + word;
    } else {
        if (!wholeDesign(*q))
            return refuse<Target>(message, "'" + word + "' needs an element: write 'ELEMENT:" + word
                                               + "=VALUE'");
        t.key = word;
    }

    // VALUE[+-TOL][@WEIGHT]
    std::string rest = text.substr(equals + 1);
    // The optional parts are cut off from the right, so what remains is the plain value.
    // "0.5+-0.01@2" gives the weight 2, then "0.5+-0.01" gives the tolerance 0.01, and "0.5" is
    // left.
    const std::size_t at = rest.find('@');
    if (at != std::string::npos) {
        if (!numbertext::parseWholeNumber(trim(rest.substr(at + 1)), t.weight) || !(t.weight > 0.0)
            || !std::isfinite(t.weight))
            return refuse<Target>(message, "the weight in '" + text + "' must be a positive number");
        rest = rest.substr(0, at);
    }
    std::size_t pm = rest.find("+-");
    std::size_t pmLength = 2;
    if (pm == std::string::npos) {
        pm = rest.find("\xC2\xB1");  // "±" in UTF-8
        // The sign takes two bytes in UTF-8, as many as "+-" has characters, and substr counts
        // bytes.
        pmLength = 2;
    }
    if (pm != std::string::npos) {
        double tolerance = 0.0;
        if (!numbertext::parseWholeNumber(trim(rest.substr(pm + pmLength)), tolerance) || !(tolerance > 0.0)
            || !std::isfinite(tolerance))
            return refuse<Target>(message, "the tolerance in '" + text + "' must be a positive number");
        t.tolerance = tolerance;
        rest = rest.substr(0, pm);
    }
    // A "round" target must have a number here too, although within() compares it with 0 instead.
    if (!numbertext::parseWholeNumber(trim(rest), t.value) || !std::isfinite(t.value))
        return refuse<Target>(message, "'" + trim(rest) + "' is not a finite number");
    return t;
}

// 'plane' indexes the analysis's per-plane arrays directly and must be 0 or 1; only the element
// index is checked.
double SolveProblem::radius(const BeamAnalysis& a, std::size_t e, int plane, bool smallest)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (e >= a.elements.size())
        return nan;
    const BeamAnalysis::Element& el = a.elements[e];
    auto read = [&](const std::optional<Q>& q) {
        const std::optional<BeamReading> r = a.reading(q, plane);
        return r ? r->w : nan;
    };
    const double out = read(el.qOut[plane]);
    if (!smallest)
        return out;
    // Without a waist inside, the radius is smallest at an end.
    double w = std::min(read(el.qIn[plane]), out);
    for (const BeamAnalysis::Waist& waist : el.waists[plane])
        w = std::min(w, waist.w);
    return w;
}

double SolveProblem::achieved(const BeamAnalysis& a, const Target& t, double* meanRadius)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (meanRadius)
        *meanRadius = 0.0;
    // The 0 stands in for whole-design quantities, whose cases below do not use e.
    const std::size_t e = t.element.value_or(0);
    // Judging the worse plane means that a "w" within tolerance has both planes within it. For a
    // value of 0.5 with radii 0.52 and 0.47 the distances are 0.02 and 0.03, so 0.47 is returned;
    // a tie gives the x plane.
    auto fartherOf = [&](double x, double y) { return std::fabs(x - t.value) >= std::fabs(y - t.value) ? x : y; };
    switch (t.quantity) {
    case Quantity::w: return fartherOf(radius(a, e, 0, false), radius(a, e, 1, false));
    case Quantity::wx: return radius(a, e, 0, false);
    case Quantity::wy: return radius(a, e, 1, false);
    case Quantity::waist: return fartherOf(radius(a, e, 0, true), radius(a, e, 1, true));
    case Quantity::waistX: return radius(a, e, 0, true);
    case Quantity::waistY: return radius(a, e, 1, true);
    case Quantity::round: {
        const double wx = radius(a, e, 0, false);
        const double wy = radius(a, e, 1, false);
        if (meanRadius)
            *meanRadius = (wx + wy) / 2.0;
        // The difference keeps its sign, so it passes smoothly through 0 where the beam is round,
        // which suits a sensitivity taken by differences.
        return wx - wy;
    }
    case Quantity::length: return a.cavityLength;
    case Quantity::gouyX: return a.x.gouyDeg ? *a.x.gouyDeg : nan;
    case Quantity::gouyY: return a.y.gouyDeg ? *a.y.gouyDeg : nan;
    }
    return nan;
}

// A not-a-number 'achieved' makes the final comparison false, so a target without a beam fails
// with no test of its own. For "round" without a tolerance, a mean radius of 0.3 mm allows 3e-7 mm
// between the planes.
bool SolveProblem::within(const Target& t, double achieved, double meanRadius)
{
    // "round" has no value to scale by: a millionth of the radius.
    const double tolerance = t.tolerance ? *t.tolerance
                             : t.quantity == Quantity::round ? 1e-6 * meanRadius
                                                             : defaultTolerance(t);
    const double wanted = t.quantity == Quantity::round ? 0.0 : t.value;
    return std::fabs(achieved - wanted) <= tolerance;
}
