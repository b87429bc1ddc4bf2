/*
 * Reads the typed texts of a tolerance analysis into checked records. Names are resolved against
 * the given Setup and stored as a position in it, so a parsed spread belongs to that design's
 * element order. A refusal takes one route: an empty optional, and a sentence in the caller's
 * message when there is a place for it. check comes last, once the lists are filled, since a
 * repeated parameter or target shows up between entries and not within one.
 */
#include "lib/tolerance/tolerancespec.h"

#include <cmath>
#include <utility>

#include "lib/io/numbertext.h"

namespace {

// The result type cannot be deduced from the arguments, so each caller names it.
template <typename T>
std::optional<T> refuse(std::string* message, std::string why)
{
    if (message)
        *message = std::move(why);
    return std::nullopt;
}

std::string trim(const std::string& text)
{
    // Blank text is settled first; after that a last non-blank character exists, so end is a real
    // position. Line breaks are not stripped.
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

} // namespace

std::optional<ToleranceSpec::Spread> ToleranceSpec::parseSpread(const Setup& setup, const std::string& text,
                                                                std::string* message)
{
    const std::string form = "ELEMENT:PARAM=abs:HALF[:uniform|normal] or ELEMENT:PARAM=rel:FRACTION[:...]";
    // The parameter's element name may hold '=' no more than a target's may:
    // the last one splits.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos)
        return refuse<Spread>(message, "'" + text + "' is not " + form);
    Spread s;
    std::string why;
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, trim(text.substr(0, equals)), &why);
    if (!ref)
        return refuse<Spread>(message, why);
    s.parameter = *ref;
    s.key = ref->text(setup);

    // KIND:HALF[:SHAPE]
    const std::string rest = text.substr(equals + 1);
    const std::size_t first = rest.find(':');
    if (first == std::string::npos)
        return refuse<Spread>(message, "'" + text + "' is not " + form);
    const std::string kind = trim(rest.substr(0, first));
    if (kind == "abs")
        s.kind = Kind::absolute;
    else if (kind == "rel")
        s.kind = Kind::relative;
    else
        return refuse<Spread>(message, "'" + kind + "' in '" + text + "' is neither abs nor rel");
    // For rest = "abs:0.5:normal" first is 3 and second is 7, so half is the 3 characters from 4,
    // "0.5", and the shape starts at 8. Further colons stay in the shape and make it unknown.
    const std::size_t second = rest.find(':', first + 1);
    const std::string half = trim(rest.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                                     : second - first - 1));
    // Written as !(half > 0) so that not-a-number, which fails the comparison, is refused along
    // with zero and negatives.
    if (!numbertext::parseWholeNumber(half, s.half) || !(s.half > 0.0) || !std::isfinite(s.half))
        return refuse<Spread>(message, "the spread in '" + text + "' must be a positive finite number");
    if (second != std::string::npos) {
        const std::string shape = trim(rest.substr(second + 1));
        if (shape == "uniform")
            s.shape = Shape::uniform;
        else if (shape == "normal")
            s.shape = Shape::normal;
        else
            return refuse<Spread>(message, "'" + shape + "' in '" + text + "' is neither uniform nor normal");
    }
    // A fraction of 0 would be no spread at all. Not-a-number compares unequal to 0, so the
    // finiteness test is what stops it.
    if (s.kind == Kind::relative) {
        const double* value = ref->in(setup);
        if (!value || !(*value != 0.0) || !std::isfinite(*value))
            return refuse<Spread>(message, "a relative spread of " + s.key
                                               + " needs a finite value other than 0; use abs");
    }
    return s;
}

std::optional<SolveProblem::Target> ToleranceSpec::parseTarget(const Setup& setup, const std::string& text,
                                                               std::string* message)
{
    std::optional<SolveProblem::Target> t = SolveProblem::parseTarget(setup, text, message);
    if (!t)
        return std::nullopt;
    // The solver's parser accepts a weight, written after '@', so it has to be turned away here.
    if (text.find('@') != std::string::npos)
        return refuse<SolveProblem::Target>(message, "'" + text + "': a weight means nothing here, a built copy "
                                                                  "meets a target or not");
    if (!t->tolerance)
        return refuse<SolveProblem::Target>(message, "'" + text + "' needs a tolerance: VALUE+-TOL");
    return t;
}

bool ToleranceSpec::check(std::string* message) const
{
    if (spreads.empty()) {
        if (message)
            *message = "there is no spread";
        return false;
    }
    // Compared by element position and parameter name; j stays below i, so a spread is not
    // compared with itself.
    for (std::size_t i = 0; i < spreads.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (spreads[i].parameter.element == spreads[j].parameter.element
                && spreads[i].parameter.parameter == spreads[j].parameter.parameter) {
                if (message)
                    *message = spreads[i].key + " has two spreads: give each parameter one";
                return false;
            }
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (targets[i].key == targets[j].key) {
                if (message)
                    *message = "the target " + targets[i].key + " is given twice";
                return false;
            }
    return true;
}
