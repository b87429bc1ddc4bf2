/*
 * Decides whether a typed parameter value may be used and words the reason if not. Non-finite
 * values are refused for every parameter, while zero is refused only for the pairs of kind and
 * parameter in the table.
 */
#include "lib/optics/parameterdomain.h"

#include <cmath>

namespace parameterdomain {

namespace {

// The parameters each kind's matrix divides by.
struct Divisor {
    MatrixGenerator::type kind;
    const char* parameter;
    const char* element;  // how the reason names the kind
};

// Names must match the elements' parameter names exactly, including case; a misspelt row would let
// its zero through.
const Divisor divisors[] = {
    {MatrixGenerator::lens, "f", "the lens"},
    {MatrixGenerator::curvedMirror, "f", "the mirror"},
    {MatrixGenerator::curvedEndMirror, "ROC", "the mirror"},
    {MatrixGenerator::flatInterface, "nIn", "the interface"},
    {MatrixGenerator::flatInterface, "nOut", "the interface"},
    {MatrixGenerator::curvedInterface, "nIn", "the interface"},
    {MatrixGenerator::curvedInterface, "nOut", "the interface"},
    {MatrixGenerator::curvedInterface, "R", "the interface"},
    {MatrixGenerator::duct, "n0", "the duct"},
    {MatrixGenerator::duct, "n2", "the duct"},
    {MatrixGenerator::brewsterWindow, "Index", "the window"},
};

}  // namespace

std::string refusal(MatrixGenerator::type kind, const std::string& parameter, double value)
{
    // This test has to come first: not-a-number compares unequal to 0.0 and would be accepted by
    // the next one.
    if (!std::isfinite(value))
        return parameter + " must be a finite number.";
    // Negative zero equals 0.0 and so goes on to the table; a tiny value such as 1e-300 is
    // accepted.
    if (value != 0.0)
        return std::string();
    for (const Divisor& d : divisors)
        if (d.kind == kind && parameter == d.parameter)
            return parameter + " must not be 0: " + d.element + " divides by it.";
    return std::string();
}

}  // namespace parameterdomain
