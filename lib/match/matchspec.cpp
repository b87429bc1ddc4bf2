/*
 * Turns the typed forms of sources, targets, ranges and lens lists into plain values, and turns
 * bad text into an empty optional plus a one-line reason. The key=value forms go through
 * parseKeys(), which checks each key and value; the public parsers then check what must be present
 * for their own form. All numbers pass through finiteNumber(), so no infinity or NaN typed by the
 * user reaches a result. Inner parsers report into a local string, and their callers prefix it
 * with the context, such as the key or the file's path. No state is kept between calls.
 */
#include "lib/match/matchspec.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "lib/io/numbertext.h"

namespace {

// Lengths count bytes: 80 are shown whole, while 81 become the first 77 plus "...", so the quoted
// part stays within 80.
std::string quoted(const std::string& text)
{
    // A hostile text must not make a message of megabytes.
    return "'" + (text.size() > 80 ? text.substr(0, 77) + "..." : text) + "'";
}

// T appears only in the return type, so each caller must name it. A null 'message' drops the
// reason but still refuses.
template <typename T>
std::optional<T> refuse(std::string* message, const std::string& why)
{
    if (message)
        *message = why;
    return std::nullopt;
}

std::optional<double> finiteNumber(const std::string& text)
{
    double v = 0.0;
    // parseWholeNumber() accepts "inf" and "nan", hence the second test. It allows leading white
    // space but nothing after the number, so " 50" passes and "50 " does not.
    if (!numbertext::parseWholeNumber(text, v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Keeps empty parts: n separators give n + 1 parts, and an empty text gives one empty part. "50,"
// therefore yields "50" and "", and the empty item is refused later as a number instead of being
// dropped silently.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// "key=value,key=value" into 'waist'; 'allowed' lists the keys taken.
std::optional<MatchSpec::Waist> parseKeys(const std::string& what, const std::string& text,
                                          const std::vector<std::string>& allowed, std::string* message)
{
    MatchSpec::Waist waist;
    std::vector<std::string> seen;
    // Must come before split(), whose single empty part would be refused as an unknown key. The
    // result keeps the defaults: no w0, and z unbounded on both sides.
    if (text.empty())
        return waist;
    for (const std::string& part : split(text, ',')) {
        const std::size_t equals = part.find('=');
        const std::string key = part.substr(0, equals);
        // Without '=' the key is the whole part, and this test leaves before equals + 1 is used
        // below, where npos + 1 would wrap round to 0.
        if (equals == std::string::npos || std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            std::string keys;
            for (const std::string& k : allowed)
                keys += (keys.empty() ? "" : ", ") + k + "=";
            return refuse<MatchSpec::Waist>(message, what + ": " + quoted(part) + " is not one of " + keys);
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return refuse<MatchSpec::Waist>(message, what + ": " + key + " is given twice");
        seen.push_back(key);
        const std::string value = part.substr(equals + 1);
        // Only z may be a range; "w0=1..2" falls through to finiteNumber() and is refused there.
        if (key == "z" && value.find("..") != std::string::npos) {
            std::string why;
            const std::optional<MatchSpec::Range> r = MatchSpec::parseRange(value, &why);
            if (!r)
                return refuse<MatchSpec::Waist>(message, what + ": z: " + why);
            waist.lo = r->lo;
            waist.hi = r->hi;
            continue;
        }
        const std::optional<double> v = finiteNumber(value);
        if (!v)
            return refuse<MatchSpec::Waist>(message, what + ": " + key + "=" + quoted(value) + " is not a finite number");
        if (key == "w0") {
            if (!(*v > 0.0))
                return refuse<MatchSpec::Waist>(message, what + ": w0 must be a positive number of millimetres");
            waist.w0 = *v;
        } else if (key == "m2") {
            if (!(*v >= 1.0))
                return refuse<MatchSpec::Waist>(message, what + ": m2 (M^2) must be at least 1");
            waist.m2 = *v;
        } else {
            // The key can only be z here, since 'allowed' never holds anything but w0, z and m2. A
            // single position is stored as a range of zero width.
            waist.lo = waist.hi = *v;
        }
    }
    return waist;
}

} // namespace

std::optional<MatchSpec::Range> MatchSpec::parseRange(const std::string& text, std::string* message)
{
    // Splits at the first "..", so "0...5" reads as 0 and ".5", the range 0 to 0.5.
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos)
        return refuse<Range>(message, quoted(text) + " is not LO..HI");
    const std::optional<double> lo = finiteNumber(text.substr(0, dots));
    const std::optional<double> hi = finiteNumber(text.substr(dots + 2));
    if (!lo || !hi)
        return refuse<Range>(message, quoted(text) + " is not LO..HI with finite numbers");
    if (*lo > *hi)
        return refuse<Range>(message, "the range " + quoted(text) + " runs backwards: write LO..HI with LO <= HI");
    return Range{*lo, *hi};
}

std::optional<MatchSpec::Waist> MatchSpec::parseSource(const std::string& text, std::string* message)
{
    std::optional<Waist> w = parseKeys("the source", text, {"w0", "z", "m2"}, message);
    if (!w)
        return std::nullopt;
    // One comparison catches two cases: a missing z leaves -inf and inf, and a real range such as
    // z=10..20 has unequal ends. "z=10..10" passes as one position.
    if (!w->w0 || w->lo != w->hi)
        return refuse<Waist>(message, "the source " + quoted(text) + " needs w0=MM and z=MM (one position)");
    return w;
}

std::optional<MatchSpec::Waist> MatchSpec::parseTarget(const std::string& text, bool needsWaist, std::string* message)
{
    // Leaving w0 out of the allowed keys is what refuses it when a design's element supplies the
    // mode.
    std::optional<Waist> w = needsWaist ? parseKeys("the target", text, {"w0", "z"}, message)
                                        : parseKeys("the target", text, {"z"}, message);
    if (!w)
        return std::nullopt;
    if (needsWaist && !w->w0)
        return refuse<Waist>(message, "the target " + quoted(text) + " needs w0=MM");
    return w;
}

std::optional<ModeMatch::Lens> MatchSpec::parseLenses(const std::string& text, std::string* message)
{
    ModeMatch::Lens lens;
    if (text.find("..") != std::string::npos) {
        std::string why;
        const std::optional<Range> r = parseRange(text, &why);
        if (!r)
            return refuse<ModeMatch::Lens>(message, "the free focal length: " + why);
        // ModeMatch::solve() searches a free lens by its power 1/f, which has no finite value at f
        // = 0. As lo <= hi already holds, nonzero ends of one sign keep 0 out of the whole range;
        // -100..100 is refused.
        if (r->lo == 0.0 || r->hi == 0.0 || (r->lo < 0.0) != (r->hi < 0.0))
            return refuse<ModeMatch::Lens>(message, "the free focal length " + quoted(text)
                                                        + " must not reach 0: give a range of one sign");
        lens.freeFrom = r->lo;
        lens.freeTo = r->hi;
        // focalLengths stays empty, which is how solve() recognises a free lens.
        return lens;
    }
    // Commas are counted before splitting, so an overlong list is refused without building its
    // parts. Repeated focal lengths count towards the limit here.
    std::size_t items = 1;
    for (char c : text)
        items += c == ',';
    if (items > ModeMatch::maxLenses)
        return refuse<ModeMatch::Lens>(message, "the lens list has " + std::to_string(items) + " items; at most "
                                                    + std::to_string(ModeMatch::maxLenses) + " are searched");
    for (const std::string& item : split(text, ',')) {
        const std::optional<double> f = finiteNumber(item);
        if (!f || *f == 0.0)
            return refuse<ModeMatch::Lens>(message, "the lens list: " + quoted(item)
                                                        + " is not a focal length (a finite number of mm, not 0)");
        lens.focalLengths.push_back(*f);
    }
    return lens;
}

std::optional<std::vector<double>> MatchSpec::parseLensFile(const std::string& contents, std::string* message)
{
    std::vector<double> list;
    std::size_t line = 0;
    for (const std::string& raw : split(contents, '\n')) {
        // Skipped lines are counted too, so the number in a message matches the line in the user's
        // editor.
        ++line;
        std::string text = raw;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        text = text.substr(first);
        // "50; coated" gives "50", but "50mm" stays whole and is refused. Without a separator,
        // find_first_of() returns npos and the rest of the line is taken.
        const std::string field = text.substr(0, text.find_first_of(" \t,;"));
        const std::optional<double> f = finiteNumber(field);
        if (!f || *f == 0.0)
            return refuse<std::vector<double>>(message, "line " + std::to_string(line) + ": " + quoted(field)
                                                            + " is not a focal length (a finite number of mm, not 0)");
        // Tested before adding, so exactly maxLenses entries are accepted and only a further one
        // is refused.
        if (list.size() == ModeMatch::maxLenses)
            return refuse<std::vector<double>>(message, "more than " + std::to_string(ModeMatch::maxLenses)
                                                            + " focal lengths: at most that many are searched");
        list.push_back(*f);
    }
    // An empty list must not get through: in a ModeMatch::Lens it would mean a free lens.
    if (list.empty())
        return refuse<std::vector<double>>(message, "no focal length in the file");
    return list;
}

std::optional<std::vector<double>> MatchSpec::readLensFile(const std::string& path, std::string* message)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return refuse<std::vector<double>>(message, path + ": cannot be read");
    std::string contents;
    char buffer[65536];
    // The last, partly filled read sets the fail state yet still delivers bytes; gcount() lets
    // them in, and the read after it gives 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        contents.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so 'contents' exceeds the limit by at most one buffer, 64 KiB,
        // however large the file is.
        if (contents.size() > maxFileBytes)
            return refuse<std::vector<double>>(message, path + ": larger than "
                                                            + std::to_string(maxFileBytes / 1024) + " KiB");
    }
    // Reaching the end also sets the fail state, so only bad() tells a read error from a normal
    // end; without it a truncated list could pass as complete.
    if (in.bad())
        return refuse<std::vector<double>>(message, path + ": cannot be read");
    std::string why;
    std::optional<std::vector<double>> list = parseLensFile(contents, &why);
    if (!list)
        return refuse<std::vector<double>>(message, path + ": " + why);
    return list;
}
