// ELEMENT:PARAM against a design whose names are chosen to collide with the
// rules: a name holding a colon, a name that is a number, an unnamed element.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"

namespace {

// Inside a test body gtest's own Setup member would hide the class.
using Design = ::Setup;

Design design()
{
    Design s;
    auto element = [&s](MatrixGenerator::type kind, const std::string& name,
                        std::vector<Design::Parameter> parameters) {
        s.elements.push_back(Design::Element{kind, name, std::move(parameters)});
    };
    element(MatrixGenerator::flatEndMirror, "HR", {});
    element(MatrixGenerator::propagation, "", {{"d", 100.0}});               // "Propagation1"
    element(MatrixGenerator::curvedMirror, "Fold:1", {{"f", 50.0}, {"thetax", 0.1}, {"thetay", 0.0}});
    element(MatrixGenerator::propagation, "1", {{"d", 60.0}});               // a name that reads as a position
    element(MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 200.0}});
    return s;
}

struct Case {
    const char* text;
    int element;            // -1: refused
    const char* parameter;  // or a piece of the message
};

TEST(ParameterRefTest, ResolvesNamesPositionsAndRefusesWithAReason)
{
    const Case cases[] = {
        {"Propagation1:d", 1, "d"},      // unnamed: the name the window gives it
        {"Fold:1:f", 2, "f"},            // split at the last colon
        {"Fold:1:thetax", 2, "thetax"},
        {"1:d", 3, "d"},                 // a name wins over a position
        {"4:ROC", 4, "ROC"},             // no element named "4": position 4
        {"OC:ROC", 4, "ROC"},
        {"0:d", -1, "element 0 (HR) has no parameter 'd'; a Flat End Mirror has no parameters"},
        {"Fold:1:x", -1, "has no parameter 'x'; a Curved Mirror has f, thetax, thetay"},
        {"OC:roc", -1, "has no parameter 'roc'"},  // names are case-sensitive
        {"5:d", -1, "no element at position 5"},
        {"+2:d", -1, "no element named '+2'"},
        {" 2:d", -1, "no element named ' 2'"},
        {"Fold:f", -1, "no element named 'Fold'; the elements are 'HR', "},
        {":d", -1, "no element named ''"},
        {"99999999999999999999999:d", -1, "no element named"},
        {"Propagation1", -1, "write ELEMENT:PARAM"},
        {"", -1, "write ELEMENT:PARAM"},
    };
    const Design s = design();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        const std::optional<ParameterRef> ref = ParameterRef::resolve(s, c.text, &message);
        if (c.element < 0) {
            EXPECT_FALSE(ref);
            EXPECT_NE(message.find(c.parameter), std::string::npos) << message;
            continue;
        }
        ASSERT_TRUE(ref) << message;
        EXPECT_EQ(ref->element, static_cast<std::size_t>(c.element));
        EXPECT_EQ(ref->parameter, c.parameter);

        // What text() gives reads back to the same parameter, and both
        // places the parameter lives in hold the same value.
        const std::optional<ParameterRef> again = ParameterRef::resolve(s, ref->text(s));
        ASSERT_TRUE(again) << ref->text(s);
        EXPECT_EQ(again->element, ref->element);
        EXPECT_EQ(again->parameter, ref->parameter);
        Design copy = s;
        std::unique_ptr<BeamPath> path = copy.toPath();
        ASSERT_TRUE(path);
        ASSERT_NE(ref->in(copy), nullptr);
        ASSERT_NE(ref->in(*path), nullptr);
        EXPECT_EQ(*ref->in(copy), *ref->in(*path));
    }
}

TEST(ParameterRefTest, OutOfRangeReferencesPointNowhere)
{
    Design s = design();
    std::unique_ptr<BeamPath> path = s.toPath();
    ParameterRef beyond;
    beyond.element = 5;
    beyond.parameter = "d";
    EXPECT_EQ(beyond.in(s), nullptr);
    EXPECT_EQ(beyond.in(*path), nullptr);
    EXPECT_EQ(beyond.text(s), "5:d");
}

} // namespace
