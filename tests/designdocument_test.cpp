// A design edited only through commands: each applied command is one undo
// step that observers hear about once; a refused command changes nothing.
#include "lib/design/designdocument.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/design/setup.h"

namespace {

using Design = ::Setup;  // gtest's own Setup member would hide the class in test bodies
using Command = DesignCommand;

Design halfSymmetric()
{
    Design s;
    s.wavelength = 1.064;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "Gap", {{"d", 100.0}}},
                  {MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 200.0}}}};
    s.diagram = Design::Diagram{{"Gap", "d", 10.0}, {"OC", "ROC", 20.0}};
    return s;
}

std::vector<std::string> names(const Design& s)
{
    std::vector<std::string> out;
    for (const Design::Element& e : s.elements)
        out.push_back(e.name);
    return out;
}

TEST(DesignDocument, EachCommandChangesWhatItSaysAndIsOneStep)
{
    struct Case {
        const char* label;
        Command command;
        bool (*holds)(const Design&);
    };
    const Case cases[] = {
        {"Edit d of Gap", Command::SetParameter{1, "d", 150.0},
         [](const Design& s) { return s.elements[1].parameters[0].value == 150.0; }},
        {"Add Element", Command::InsertElement{1, {MatrixGenerator::lens, "", {{"f", 50.0}}}},
         [](const Design& s) { return names(s) == std::vector<std::string>{"HR", "Lens1", "Gap", "OC"}; }},
        {"Remove Element", Command::RemoveElement{1},
         [](const Design& s) { return names(s) == std::vector<std::string>{"HR", "OC"}; }},
        {"Move Element Down", Command::MoveElement{0, 2},
         [](const Design& s) { return names(s) == std::vector<std::string>{"Gap", "OC", "HR"}; }},
        {"Move Element Up", Command::MoveElement{2, 0},
         [](const Design& s) { return names(s) == std::vector<std::string>{"OC", "HR", "Gap"}; }},
        // A diagram axis follows its element through a rename.
        {"Rename Element", Command::RenameElement{1, "Arm"},
         [](const Design& s) { return s.elements[1].name == "Arm" && s.diagram->x.element == "Arm"; }},
        {"Edit Wavelength", Command::SetWavelength{0.8}, [](const Design& s) { return s.wavelength == 0.8; }},
        {"Change Configuration", Command::SetConfiguration{BeamPath::ring},
         [](const Design& s) { return s.configuration == BeamPath::ring; }},
        {"Edit Initial Beam",
         Command::SetInitialBeam{Design::InitialBeam{{0.5, HUGE_VAL}, {0.6, -100.0}}},
         [](const Design& s) { return s.initialBeam && s.initialBeam->y.R == -100.0; }},
        {"Edit Description", Command::SetDescription{"a test"},
         [](const Design& s) { return s.description == "a test"; }},
        {"Change Diagram Range", Command::SetDiagram{std::nullopt},
         [](const Design& s) { return !s.diagram; }},
        {"Apply Solution",
         Command::Batch{"Apply Solution", {Command::SetParameter{1, "d", 120.0}, Command::SetParameter{2, "ROC", 250.0}}},
         [](const Design& s) { return s.elements[1].parameters[0].value == 120.0 && s.elements[2].parameters[0].value == 250.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DesignDocument doc(halfSymmetric());
        int told = 0;
        std::uint64_t revisionSeen = 0;
        const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument& d) {
            ++told;
            revisionSeen = d.revision();
        });
        EXPECT_FALSE(doc.modified());
        std::string why;
        ASSERT_TRUE(doc.apply(c.command, &why)) << why;
        EXPECT_TRUE(c.holds(doc.setup()));
        EXPECT_EQ(told, 1);
        EXPECT_EQ(revisionSeen, doc.revision());
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(doc.undoLabel(), c.label);

        // Undo gives back the design bit for bit, redo the change.
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.setup(), halfSymmetric());
        EXPECT_FALSE(doc.modified());
        EXPECT_EQ(doc.redoLabel(), c.label);
        ASSERT_TRUE(doc.redo());
        EXPECT_TRUE(c.holds(doc.setup()));
        EXPECT_EQ(told, 3);
        EXPECT_EQ(doc.revision(), 3u);
    }
}

TEST(DesignDocument, RefusedCommandsChangeNothingAndTellNobody)
{
    struct Case {
        Command command;
        const char* reason;
    };
    const Case cases[] = {
        {Command::SetParameter{7, "d", 1.0}, "no element at position 7: the positions are 0 to 2"},
        {Command::SetParameter{1, "f", 1.0}, "element 1 (Gap) has no parameter 'f'; a Propagation has d"},
        {Command::InsertElement{4, {MatrixGenerator::lens, "", {}}}, "no element at position 4"},
        {Command::InsertElement{0, {MatrixGenerator::lens, "OC", {}}}, "the name \"OC\" is already used"},
        {Command::InsertElement{0, {MatrixGenerator::lens, "L", {{"d", 1.0}}}}, "unknown parameter \"d\""},
        {Command::RemoveElement{3}, "no element at position 3"},
        {Command::MoveElement{0, 3}, "no element at position 3"},
        {Command::RenameElement{0, "Gap"}, "the name \"Gap\" is already used by element 1 (Gap)"},
        {Command::RenameElement{0, ""}, "an element needs a name"},
        {Command::SetConfiguration{static_cast<BeamPath::configuration>(7)}, "there is no configuration 7"},
        // All or none: the first change of a refused batch is not kept.
        {Command::Batch{"Apply Solution", {Command::SetParameter{1, "d", 5.0}, Command::SetParameter{9, "d", 1.0}}},
         "no element at position 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        DesignDocument doc(halfSymmetric());
        int told = 0;
        const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument&) { ++told; });
        std::string why;
        EXPECT_FALSE(doc.apply(c.command, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(doc.setup(), halfSymmetric());
        EXPECT_EQ(doc.revision(), 0u);
        EXPECT_FALSE(doc.canUndo());
        EXPECT_EQ(told, 0);
    }
}

TEST(DesignDocument, ValuesAreTheDesignsToHoldAndTheSameValueIsNoStep)
{
    DesignDocument doc(halfSymmetric());
    for (double v : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(doc.apply(Command::SetParameter{1, "d", v})) << v;
    EXPECT_TRUE(std::isnan(doc.setup().elements[1].parameters[0].value));
    const std::uint64_t revision = doc.revision();
    // The same value again (not-a-number of the same bits included) changes nothing.
    EXPECT_TRUE(doc.apply(Command::SetParameter{1, "d", std::nan("")}));
    EXPECT_EQ(doc.revision(), revision);
}

TEST(DesignDocument, SubscriptionsEndWithTheirHandleAndMayOutliveTheDocument)
{
    DesignDocument::Subscription outliving;
    int told = 0;
    {
        DesignDocument doc(halfSymmetric());
        {
            const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument&) { ++told; });
            doc.apply(Command::SetWavelength{2.0});
        }
        doc.apply(Command::SetWavelength{3.0});
        EXPECT_EQ(told, 1);
        // An observer that ends its own subscription while it is told.
        outliving = doc.subscribe([&](const DesignDocument&) {
            ++told;
            outliving.reset();
        });
        doc.apply(Command::SetWavelength{4.0});
        doc.apply(Command::SetWavelength{5.0});
        EXPECT_EQ(told, 2);
        outliving = doc.subscribe([&](const DesignDocument&) { ++told; });
        doc.reset(halfSymmetric(), false);
        EXPECT_EQ(told, 3);
        EXPECT_TRUE(doc.modified());
        EXPECT_FALSE(doc.canUndo());
    }
    outliving.reset();  // the document is gone: nothing to end, no crash
}

TEST(DesignDocument, ASetAsAUserTypesItIsACommand)
{
    const Design s = halfSymmetric();
    struct Case {
        const char* text;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"Gap:d=150", ""},
        {"1:d=1e3", ""},
        {"Gap:d", "'Gap:d' is not ELEMENT:PARAM=VALUE"},
        {"Gap:d=12 mm", "'12 mm' is not a number"},
        {"Gap:d=1,5", "'1,5' is not a number"},
        {"Nope:d=1", "no element named 'Nope'"},
        {"Gap:f=1", "has no parameter 'f'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const std::optional<Command> command = Command::parseSet(s, c.text, &why);
        EXPECT_EQ(command.has_value(), std::string(c.reason).empty()) << why;
        if (!command) {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            continue;
        }
        DesignDocument doc(s);
        ASSERT_TRUE(doc.apply(*command));
        EXPECT_EQ(doc.setup().elements[1].parameters[0].value, c.text[0] == 'G' ? 150.0 : 1000.0);
    }
}

}  // namespace
