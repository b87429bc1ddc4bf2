// Fuzzes the number texts of the window: the lenient reading of a table cell
// (longest numeric prefix, 0 when there is none), the whole-text reading of
// the wavelength and initial-beam fields, and the "%f" formatting that writes
// numbers back into them.
//
// Oracles: the C library's strtod in the "C" locale for the prefix, a small
// matcher of the number grammar written here for the whole-text reading (so
// a whole-text acceptance is checked against something other than strtod's
// end pointer), and snprintf("%f") for the formatting.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/io/numbertext.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "numbertext_fuzz: %s for text of %zu bytes: \"", what, text.size());
    for (unsigned char ch : text) {
        if (ch >= 32 && ch < 127 && ch != '"' && ch != '\\')
            std::fputc(ch, stderr);
        else
            std::fprintf(stderr, "\\x%02x", ch);
    }
    std::fprintf(stderr, "\"\n");
    std::abort();
}

bool sameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isCSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool isHexDigit(char ch)
{
    return isDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool startsWithNoCase(const std::string& s, std::size_t at, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (s.size() - at < n)
        return false;
    for (std::size_t k = 0; k < n; ++k) {
        char ch = s[at + k];
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != word[k])
            return false;
    }
    return true;
}

// Whether all of s, after leading white space, is one floating-point literal
// of the C library's conversion in the "C" locale: decimal with optional
// exponent, hexadecimal with optional binary exponent, inf, infinity, nan
// and nan(chars). 'special' tells an inf or nan literal from a numeral.
bool wholeLiteral(const std::string& s, bool& special)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    special = false;
    while (i < n && isCSpace(s[i]))
        ++i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (startsWithNoCase(s, i, "infinity")) {
        special = true;
        return i + 8 == n;
    }
    if (startsWithNoCase(s, i, "inf")) {
        special = true;
        return i + 3 == n;
    }
    if (startsWithNoCase(s, i, "nan")) {
        special = true;
        i += 3;
        if (i == n)
            return true;
        if (s[i] != '(')
            return false;
        ++i;
        while (i < n && (isDigit(s[i]) || (s[i] >= 'a' && s[i] <= 'z') ||
                         (s[i] >= 'A' && s[i] <= 'Z') || s[i] == '_'))
            ++i;
        return i + 1 == n && s[i] == ')';
    }
    const bool hex = i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
    if (hex) {
        std::size_t j = i + 2;
        std::size_t digits = 0;
        while (j < n && isHexDigit(s[j])) {
            ++j;
            ++digits;
        }
        if (j < n && s[j] == '.') {
            ++j;
            while (j < n && isHexDigit(s[j])) {
                ++j;
                ++digits;
            }
        }
        if (digits > 0) {
            if (j < n && (s[j] == 'p' || s[j] == 'P')) {
                std::size_t k = j + 1;
                if (k < n && (s[k] == '+' || s[k] == '-'))
                    ++k;
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k]))
                        ++k;
                    j = k;
                }
            }
            return j == n;
        }
        // "0x" without hex digits is the numeral 0 followed by an 'x'.
        return false;
    }
    std::size_t digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < n && (s[k] == '+' || s[k] == '-'))
            ++k;
        if (k < n && isDigit(s[k])) {
            while (k < n && isDigit(s[k]))
                ++k;
            i = k;
        }
    }
    return i == n;
}

void checkReadings(const std::string& text)
{
    // Lenient reading: what strtod takes from the start of the text (which
    // ends at the first NUL, as the cell text would for the C library).
    const char* begin = text.c_str();
    char* end = nullptr;
    const double reference = std::strtod(begin, &end);
    const double lenient = numbertext::parseLeadingNumber(text);
    if (end == begin) {
        const double zero = 0.0;
        if (!sameNumber(lenient, zero))
            fail("lenient reading without a numeric prefix is not +0", text);
    } else {
        if (!sameNumber(lenient, reference))
            fail("lenient reading differs from strtod's prefix", text);
        // The prefix on its own is a whole number of the same value.
        double prefixValue = 12345.0;
        const std::string prefix(begin, static_cast<std::size_t>(end - begin));
        if (numbertext::parseWholeNumber(prefix, prefixValue)) {
            if (!sameNumber(prefixValue, lenient))
                fail("the numeric prefix read as a whole gives another value", text);
        } else if (!std::isinf(reference)) {
            fail("the numeric prefix of a text is not a whole number", text);
        }
    }

    // Whole-text reading, against the grammar.
    const double untouched = -98765.4321;
    double whole = untouched;
    const bool accepted = numbertext::parseWholeNumber(text, whole);
    bool special = false;
    const bool literal = std::memchr(text.data(), '\0', text.size()) == nullptr &&
                         wholeLiteral(text, special);
    if (accepted) {
        if (!literal)
            fail("whole-text reading accepts a text that is not one number", text);
        if (!sameNumber(whole, lenient))
            fail("whole-text and lenient readings of a whole number differ", text);
        if (std::isinf(whole) && !special)
            fail("whole-text reading accepts a numeral beyond the range of a double", text);
    } else {
        if (!sameNumber(whole, untouched))
            fail("a rejected whole-text reading changed the value", text);
        if (literal && (special || !std::isinf(reference)))
            fail("whole-text reading rejects a number a double can hold", text);
    }
}

void checkFormat(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return;
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::string text = numbertext::formatFixed(value);

    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", value);
    if (text != expected)
        fail("formatFixed differs from printf's %f", text);

    double back = 0;
    if (!numbertext::parseWholeNumber(text, back))
        fail("a formatted number does not read back as a whole number", text);
    if (std::isnan(value) ? !std::isnan(back)
                          : std::isinf(value) ? back != value
                                              : !(std::fabs(back - value) <=
                                                  5e-7 + std::fabs(value) * 1e-15))
        fail("a formatted number reads back as another value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkReadings(text);
    checkFormat(data, size);
    return 0;
}
