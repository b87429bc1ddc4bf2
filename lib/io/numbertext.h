// Numbers as the user reads and types them in the window's text fields and
// table cells and in quon-cli's arguments: always with a point as decimal
// separator. The toolkit switches the C library to the user's locale at
// start, so plain printf/strtod would write and expect a comma under, for
// example, a German locale; these conversions never look at the locale.
#ifndef QUON_LIB_IO_NUMBERTEXT_H
#define QUON_LIB_IO_NUMBERTEXT_H

#include <string>

namespace numbertext {

// The value as printf's "%f" writes it in the "C" locale: six digits after
// the point ("0.000000", "-12.500000", "inf", "nan").
std::string formatFixed(double value);
// The same with `digits` digits after the point (0 to 17; others are clamped).
std::string formatFixed(double value, int digits);

// The shortest text that reads back to the same double ("1.064", "1e-07",
// "-0", "inf", "nan"): how a value from a file goes into a field.
std::string formatShortest(double value);

// The longest leading part of `text` that the C library's string-to-double
// conversion accepts in the "C" locale (leading white space, optional sign,
// digits with a decimal point, optional exponent; also inf, nan and hex
// forms). Trailing characters are ignored; 0 when there is no such part.
double parseLeadingNumber(const std::string& text);

// True, with the number in `value`, when all of `text` forms one number as
// above (leading white space allowed, nothing after the number) whose
// magnitude a double can hold. `value` is left alone otherwise.
bool parseWholeNumber(const std::string& text, double& value);

}  // namespace numbertext

#endif  // QUON_LIB_IO_NUMBERTEXT_H
