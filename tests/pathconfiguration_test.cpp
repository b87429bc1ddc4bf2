// The words of a path's configuration, read and written by setup files,
// reports, quon-cli, Python and the window.
#include <cstddef>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "lib/optics/pathconfiguration.h"

namespace {

using C = PathConfiguration::configuration;

TEST(PathConfiguration, WordsTitlesAndBack)
{
    struct Case {
        C configuration;
        const char* word;
        const char* title;
    };
    // In the order the window offers them.
    const Case cases[] = {
        {PathConfiguration::cavity, "linear", "Linear"},
        {PathConfiguration::ring, "ring", "Ring"},
        {PathConfiguration::open, "open", "Open"},
    };
    ASSERT_EQ(PathConfiguration::all().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.word);
        EXPECT_EQ(PathConfiguration::all()[i], c.configuration);
        EXPECT_EQ(std::string(PathConfiguration::word(c.configuration)), c.word);
        EXPECT_EQ(std::string(PathConfiguration::title(c.configuration)), c.title);
        EXPECT_EQ(PathConfiguration::named(c.word), c.configuration);
    }
}

TEST(PathConfiguration, WhatIsNoConfiguration)
{
    // Words are exact: the title, other case and spaces name nothing.
    for (const char* text : {"Linear", "cavity", " ring", "open ", "", "linear,ring"})
        EXPECT_EQ(PathConfiguration::named(text), std::nullopt) << text;
    // A value read from an int that is no configuration: the listing names
    // none, a file or report writes the new path's word.
    for (int value : {3, -1}) {
        EXPECT_EQ(std::string(PathConfiguration::title(static_cast<C>(value))), "");
        EXPECT_EQ(std::string(PathConfiguration::word(static_cast<C>(value))), "linear");
    }
}

TEST(PathConfiguration, WordListsAsMessagesGiveThem)
{
    EXPECT_EQ(PathConfiguration::wordList("\"", " or "), "\"linear\", \"ring\" or \"open\"");
    EXPECT_EQ(PathConfiguration::wordList("'", " and "), "'linear', 'ring' and 'open'");
    EXPECT_EQ(PathConfiguration::wordList("", " and "), "linear, ring and open");
}

}  // namespace
