/*
 * Translates path configurations to and from text. all() fixes the order that both named() and
 * wordList() follow, so a new configuration has to be added there as well as to the switches.
 */
#include "lib/optics/pathconfiguration.h"

#include <cstddef>

const std::array<PathConfiguration::configuration, 3>& PathConfiguration::all()
{
    static const std::array<configuration, 3> order = {cavity, ring, open};
    return order;
}

const char* PathConfiguration::word(configuration c)
{
    switch (c) {
    case open: return "open";
    case ring: return "ring";
    // cavity lands here, as would any value without a case; named("linear") therefore gives
    // cavity.
    default: return "linear";
    }
}

const char* PathConfiguration::title(configuration c)
{
    switch (c) {
    case open: return "Open";
    case cavity: return "Linear";
    case ring: return "Ring";
    default: return "";
    }
}

std::optional<PathConfiguration::configuration> PathConfiguration::named(const std::string& text)
{
    for (configuration c : all())
        if (text == word(c))
            return c;
    return std::nullopt;
}

std::string PathConfiguration::wordList(const std::string& quote, const std::string& lastJoin)
{
    std::string text;
    for (std::size_t i = 0; i < all().size(); ++i) {
        // With a single quote and " or " the result is 'linear', 'ring' or 'open'.
        if (i > 0)
            text += i + 1 == all().size() ? lastJoin : ", ";
        text += quote + word(all()[i]) + quote;
    }
    return text;
}
