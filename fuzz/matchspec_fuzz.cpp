// Fuzzes the texts of mode matching: the source ("w0=MM,z=MM[,m2=M2]"), the
// target ("w0=MM[,z=MM|,z=LO..HI]", or only z for a design's mode), a range
// ("LO..HI"), a lens list ("F1,F2,..." or a free "LO..HI") and a lens file.
// The first byte chooses the reader. Each text is read or refused with a
// message, never both, and what is read is within its promises: a positive
// finite w0, positions with LO <= HI and no not-a-number, M^2 >= 1, focal
// lengths finite and not 0, a free range of one sign, lists no longer than
// ModeMatch::maxLenses, a lens file of at least one focal length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lib/match/matchspec.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "matchspec_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void checkWaist(const MatchSpec::Waist& w, bool needsWaist, const std::string& text)
{
    if (needsWaist && (!w.w0 || !(*w.w0 > 0.0) || !std::isfinite(*w.w0)))
        fail("a waist without a positive finite w0", text);
    if (!needsWaist && w.w0)
        fail("a design's target with a w0", text);
    if (std::isnan(w.lo) || std::isnan(w.hi) || !(w.lo <= w.hi))
        fail("a position range that is not LO <= HI", text);
    if (!(w.m2 >= 1.0) || !std::isfinite(w.m2))
        fail("an M^2 below 1 or not finite", text);
}

void checkList(const std::vector<double>& list, const std::string& text)
{
    if (list.size() > ModeMatch::maxLenses)
        fail("a list longer than the search takes", text);
    for (double f : list)
        if (!std::isfinite(f) || f == 0.0)
            fail("a focal length not finite or 0", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string message;
    bool read = false;
    switch (data[0] % 6) {
    case 0:
        if (const auto w = MatchSpec::parseSource(text, &message)) {
            checkWaist(*w, true, text);
            if (w->lo != w->hi || !std::isfinite(w->lo))
                fail("a source not at one finite place", text);
            read = true;
        }
        break;
    case 1:
    case 2:
        if (const auto w = MatchSpec::parseTarget(text, data[0] % 6 == 1, &message)) {
            checkWaist(*w, data[0] % 6 == 1, text);
            read = true;
        }
        break;
    case 3:
        if (const auto r = MatchSpec::parseRange(text, &message)) {
            if (!std::isfinite(r->lo) || !std::isfinite(r->hi) || !(r->lo <= r->hi))
                fail("a range that is not finite with LO <= HI", text);
            read = true;
        }
        break;
    case 4:
        if (const auto lens = MatchSpec::parseLenses(text, &message)) {
            checkList(lens->focalLengths, text);
            if (lens->focalLengths.empty()
                && (!std::isfinite(lens->freeFrom) || !std::isfinite(lens->freeTo) || lens->freeFrom == 0.0
                    || lens->freeTo == 0.0 || (lens->freeFrom < 0.0) != (lens->freeTo < 0.0)
                    || !(lens->freeFrom <= lens->freeTo)))
                fail("a free focal length that reaches 0 or runs backwards", text);
            read = true;
        }
        break;
    default:
        if (const auto list = MatchSpec::parseLensFile(text, &message)) {
            checkList(*list, text);
            if (list->empty())
                fail("a lens file read as no lens", text);
            read = true;
        }
        break;
    }
    if (!read && message.empty())
        fail("a refusal without a message", text);
    if (read && !message.empty())
        fail("a text both read and refused", text);
    return 0;
}
