#include "lib/io/numbertext.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// Created once and kept for the life of the process: strtod_l needs a
// locale object, and the "C" locale never changes.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

namespace numbertext {

std::string formatFixed(double value)
{
    return formatFixed(value, 6);
}

std::string formatFixed(double value, int digits)
{
    digits = digits < 0 ? 0 : (digits > 17 ? 17 : digits);
    // Enough for the widest fixed form of a double: 309 integer digits, a
    // sign, the point and 17 decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

std::string formatShortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

double parseLeadingNumber(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    return end == begin ? 0.0 : value;
}

bool parseWholeNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod_l(begin, &end, cLocale());
    // A NUL inside the string would end the conversion early; such a text
    // is not a number as a whole.
    if (end == begin || end != begin + text.size()) {
        return false;
    }
    // A number too large for a double ("1e999") is out of range, not
    // infinity; a typed "inf" sets no error and stays a number.
    if (errno == ERANGE && std::isinf(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace numbertext
