// The order of the factors of a system matrix, left to right, by element
// index: the one order that BeamPath::systemMatrix and the stability map
// both follow.
#include "lib/roundtrip.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<int> order(const RoundTrip& trip)
{
    std::vector<int> elements;
    for (int k = 0; k < trip.factors(); ++k)
        elements.push_back(trip.element(k));
    return elements;
}

TEST(RoundTrip, FactorsFromLeftToRight)
{
    struct Case {
        BeamPath::configuration c;
        int elements;
        std::vector<int> factors;
    };
    const std::vector<Case> cases = {
        // One pass, and a ring's round trip: the first element acts first,
        // so it stands rightmost.
        {BeamPath::open, 0, {}},
        {BeamPath::open, 1, {0}},
        {BeamPath::open, 4, {3, 2, 1, 0}},
        {BeamPath::ring, 3, {2, 1, 0}},
        // Linear cavity from in front of element 0: out to the far end
        // mirror and back, the end mirrors once, every inner element twice.
        {BeamPath::cavity, 0, {}},
        {BeamPath::cavity, 1, {}},
        {BeamPath::cavity, 2, {1, 0}},
        {BeamPath::cavity, 3, {1, 2, 1, 0}},
        {BeamPath::cavity, 5, {1, 2, 3, 4, 3, 2, 1, 0}},
        {BeamPath::cavity, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.c) + ", " + std::to_string(c.elements) + " elements");
        const RoundTrip trip(c.c, c.elements);
        EXPECT_TRUE(trip.known());
        EXPECT_EQ(order(trip), c.factors);
    }
}

TEST(RoundTrip, AValueThatIsNoConfigurationHasNoFactors)
{
    for (int value : {3, -1, 100}) {
        const RoundTrip trip(static_cast<BeamPath::configuration>(value), 4);
        EXPECT_FALSE(trip.known()) << value;
        EXPECT_EQ(trip.factors(), 0) << value;
    }
}

} // namespace
