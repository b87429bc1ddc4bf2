// A design edited only through commands: each applied command is one undo
// step that observers hear about once; a refused command changes nothing.
#include "lib/design/designdocument.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "lib/design/setup.h"
#include "lib/design/setupfile.h"

namespace {

using Design = ::Setup;  // gtest's own Setup member would hide the class in test bodies
using Command = DesignCommand;

// The design most tests start from: HR at position 0, Gap at 1, OC at 2. Each call builds a new
// copy, so tests also use it as the untouched original when they check that an undo or a refusal
// left nothing behind.
Design halfSymmetric()
{
    Design s;
    s.wavelength = 1.064;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "Gap", {{"d", 100.0}}},
                  {MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 200.0}}}};
    // The axes point at their elements by name, not by position. That is why a rename has to reach
    // the diagram as well, while a move does not.
    s.diagram = Design::Diagram{{"Gap", "d", 10.0}, {"OC", "ROC", 20.0}};
    return s;
}

// The names in element order, so that one comparison shows what was added, removed or moved.
std::vector<std::string> names(const Design& s)
{
    std::vector<std::string> out;
    for (const Design::Element& e : s.elements)
        out.push_back(e.name);
    return out;
}

// Each case gets a new document, so the counts of calls and revisions start from 0 and can be
// given as fixed numbers.
TEST(DesignDocument, EachCommandChangesWhatItSaysAndIsOneStep)
{
    // The label is both the trace text and the undo label expected. holds is a plain function
    // pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* label;
        Command command;
        bool (*holds)(const Design&);
    };
    // An element inserted without a name gets one, here Lens1. The second number of a move is the
    // place the element ends up in: 0 to 2 turns HR, Gap, OC into Gap, OC, HR. The direction
    // decides between the labels Down and Up, and a batch goes by its own label.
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
        // The handle has to stay in a variable, as dropping it ends the subscription. The revision
        // is read inside the call, to show that the document is already up to date when it tells
        // its observers.
        const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument& d) {
            ++told;
            revisionSeen = d.revision();
        });
        EXPECT_FALSE(doc.modified());
        std::string why;
        ASSERT_TRUE(doc.apply(c.command, &why)) << why;
        EXPECT_TRUE(c.holds(doc.setup()));
        // This holds for the batch too: its two changes are told as one.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(revisionSeen, doc.revision());
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(doc.undoLabel(), c.label);

        // Undo gives back the design bit for bit, redo the change.
        ASSERT_TRUE(doc.undo());
        // Undo returns to the design the document was created with, which counts as saved, so
        // modified goes back to false.
        EXPECT_EQ(doc.setup(), halfSymmetric());
        EXPECT_FALSE(doc.modified());
        EXPECT_EQ(doc.redoLabel(), c.label);
        ASSERT_TRUE(doc.redo());
        EXPECT_TRUE(c.holds(doc.setup()));
        // Apply, undo and redo are told once each. The revision also rises on an undo, from 1 to
        // 2, so an observer can tell any change by comparing it.
        EXPECT_EQ(told, 3);
        EXPECT_EQ(doc.revision(), 3u);
    }
}

TEST(DesignDocument, RefusedCommandsChangeNothingAndTellNobody)
{
    // The reason only has to appear somewhere in the explanation, so a case may quote the telling
    // part.
    struct Case {
        Command command;
        const char* reason;
    };
    // Three elements make 0 to 2 the valid positions for setting, removing, moving and renaming.
    // Inserting also accepts 3, the place after the last, so its first refused position is 4. The
    // batch fails at its second command, after the first would already have set d to 5.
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
        // The checks after this cover each trace a refusal could leave: the design, the revision,
        // the undo history and a call to the observer.
        EXPECT_FALSE(doc.apply(c.command, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(doc.setup(), halfSymmetric());
        EXPECT_EQ(doc.revision(), 0u);
        EXPECT_FALSE(doc.canUndo());
        EXPECT_EQ(told, 0);
    }
}

// The document takes any number for a parameter, even one that makes no physical sense. Its own
// question is only whether the stored bits change.
TEST(DesignDocument, ValuesAreTheDesignsToHoldAndTheSameValueIsNoStep)
{
    DesignDocument doc(halfSymmetric());
    // NaN must stay last in this list, because the checks below rely on it being the value left in
    // place.
    for (double v : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(doc.apply(Command::SetParameter{1, "d", v})) << v;
    EXPECT_TRUE(std::isnan(doc.setup().elements[1].parameters[0].value));
    const std::uint64_t revision = doc.revision();
    // The same value again (not-a-number of the same bits included) changes nothing.
    EXPECT_TRUE(doc.apply(Command::SetParameter{1, "d", std::nan("")}));
    // NaN is unequal to itself, so a comparison with == would have counted the repeated value as a
    // change.
    EXPECT_EQ(doc.revision(), revision);
}

TEST(DesignDocument, SubscriptionsEndWithTheirHandleAndMayOutliveTheDocument)
{
    // Declared outside the document's block so that the handle is still alive after the document
    // has been destroyed.
    DesignDocument::Subscription outliving;
    int told = 0;
    {
        DesignDocument doc(halfSymmetric());
        {
            // This handle dies with the inner block: the observer hears of 2.0 but no longer of
            // 3.0, which leaves the count at 1.
            const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument&) { ++told; });
            doc.apply(Command::SetWavelength{2.0});
        }
        doc.apply(Command::SetWavelength{3.0});
        EXPECT_EQ(told, 1);
        // An observer that ends its own subscription while it is told.
        outliving = doc.subscribe([&](const DesignDocument&) {
            ++told;
            // The handle goes away while its own observer is running. It is the last statement of
            // the lambda, so nothing captured is used afterwards. The change to 4.0 is told, the
            // one to 5.0 is not.
            outliving.reset();
        });
        doc.apply(Command::SetWavelength{4.0});
        doc.apply(Command::SetWavelength{5.0});
        EXPECT_EQ(told, 2);
        outliving = doc.subscribe([&](const DesignDocument&) { ++told; });
        // A reset puts in a whole new design. It is told like any change, drops the four undo
        // steps made so far and, given false, leaves the document modified although the design is
        // the one it started with.
        doc.reset(halfSymmetric(), false);
        EXPECT_EQ(told, 3);
        EXPECT_TRUE(doc.modified());
        EXPECT_FALSE(doc.canUndo());
    }
    outliving.reset();  // the document is gone: nothing to end, no crash
}

// One word per command of a step, to read which commands a step is made of.
std::string describe(const Command& command)
{
    // The lambda is compiled once for each kind of command, and if constexpr drops the branches
    // whose fields that kind lacks. The last branch takes what is left to be a batch, so a new
    // kind of command without a commands member would not compile here until it gets a branch.
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            // The new value is not part of the text, so equal descriptions do not prove equal
            // commands. The tests also apply the step and compare the designs.
            if constexpr (std::is_same_v<T, Command::SetParameter>)
                return "set " + std::to_string(c.element) + ":" + c.parameter;
            else if constexpr (std::is_same_v<T, Command::InsertElement>)
                return "insert " + std::to_string(c.position);
            else if constexpr (std::is_same_v<T, Command::RemoveElement>)
                return "remove " + std::to_string(c.position);
            else if constexpr (std::is_same_v<T, Command::MoveElement>)
                return "move " + std::to_string(c.from) + ">" + std::to_string(c.to);
            else if constexpr (std::is_same_v<T, Command::RenameElement>)
                return "rename " + std::to_string(c.position);
            else if constexpr (std::is_same_v<T, Command::SetWavelength>)
                return "wavelength";
            else if constexpr (std::is_same_v<T, Command::SetConfiguration>)
                return "configuration";
            else if constexpr (std::is_same_v<T, Command::SetInitialBeam>)
                return "beam";
            else if constexpr (std::is_same_v<T, Command::SetDescription>)
                return "description";
            else if constexpr (std::is_same_v<T, Command::SetDiagram>)
                return "diagram";
            else {
                // A batch inside a batch is flattened into the same list. An empty batch gives an
                // empty text, which is what the case without any change expects.
                std::string all;
                for (const Command& inner : c.commands)
                    all += (all.empty() ? "" : ", ") + describe(inner);
                return all;
            }
        },
        command.change());
}

TEST(DesignCommand, BetweenTwoDesignsIsTheCommandsAUserWouldHaveGiven)
{
    // Each case changes a copy of the design directly, past all commands, and lists the commands
    // that must be found from the two designs alone.
    struct Case {
        const char* what;
        void (*change)(Design&);
        const char* commands;  // nullptr: no commands give the design
    };
    // Simple edits come out as a single command. Otherwise the differing stretch is removed from
    // its end backwards, so the lower positions stay valid, and inserted again from its start.
    // With a new value for OC and L added, HR and Gap stay put: remove 2, insert 2, insert 3.
    // Changes to the fields follow the elements, the diagram last.
    const Case cases[] = {
        {"nothing", [](Design&) {}, ""},
        {"one value", [](Design& s) { s.elements[1].parameters[0].value = 150.0; }, "set 1:d"},
        // Bits, not numbers: -0 and a not-a-number are values of their own.
        {"minus zero", [](Design& s) { s.elements[1].parameters[0].value = -0.0; }, "set 1:d"},
        {"not a number", [](Design& s) { s.elements[2].parameters[0].value = std::nan("7"); }, "set 2:ROC"},
        {"an element added", [](Design& s) {
             s.elements.insert(s.elements.begin() + 1, {MatrixGenerator::lens, "Lens1", {{"f", 50.0}}});
         }, "insert 1"},
        {"an element added at the end", [](Design& s) {
             s.elements.push_back({MatrixGenerator::propagation, "Out", {{"d", 5.0}}});
         }, "insert 3"},
        {"the first element removed", [](Design& s) { s.elements.erase(s.elements.begin()); }, "remove 0"},
        {"moved down past two", [](Design& s) {
             std::rotate(s.elements.begin(), s.elements.begin() + 1, s.elements.end());
         }, "move 0>2"},
        {"moved up past two", [](Design& s) {
             std::rotate(s.elements.begin(), s.elements.end() - 1, s.elements.end());
         }, "move 2>0"},
        {"two neighbours swapped", [](Design& s) { std::swap(s.elements[1], s.elements[2]); }, "move 1>2"},
        // The rename takes the diagram's axis with it; nothing else is needed.
        {"renamed", [](Design& s) {
             s.elements[1].name = "Arm";
             s.diagram->x.element = "Arm";
         }, "rename 1"},
        {"renamed, the axis left behind", [](Design& s) { s.elements[1].name = "Arm"; },
         "rename 1, diagram"},
        // A name is free only once its element is gone.
        {"two names swapped", [](Design& s) { std::swap(s.elements[0].name, s.elements[2].name); },
         "remove 2, remove 1, remove 0, insert 0, insert 1, insert 2"},
        {"an element of another kind in its place", [](Design& s) {
             s.elements[1] = {MatrixGenerator::lens, "Gap", {{"f", 40.0}}};
         }, "remove 1, insert 1"},
        {"a value and the fields", [](Design& s) {
             s.elements[1].parameters[0].value = 99.0;
             s.configuration = BeamPath::open;
             s.wavelength = 0.633;
             s.initialBeam = Design::InitialBeam{{0.5, HUGE_VAL, 1.0}, {0.5, HUGE_VAL, 1.3}};
             s.description = "two lines\nof text";
             s.diagram.reset();
         }, "set 1:d, configuration, wavelength, beam, description, diagram"},
        // Only what differs is taken out and put back.
        {"a value and an element added", [](Design& s) {
             s.elements[2].parameters[0].value = 1.0;
             s.elements.push_back({MatrixGenerator::lens, "L", {{"f", 1.0}}});
         }, "remove 2, insert 2, insert 3"},
        {"a name used twice", [](Design& s) { s.elements[0].name = "OC"; }, nullptr},
        {"an element without a name", [](Design& s) { s.elements[1].name.clear(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Design before = halfSymmetric();
        Design after = before;
        c.change(after);
        const std::optional<Command> step = Command::between(before, after, "Edit Things");
        // A step must exist exactly when commands are listed. An empty list is still a step,
        // unlike nullptr, where no commands could lead to the second design.
        ASSERT_EQ(step.has_value(), c.commands != nullptr);
        if (!step)
            continue;
        EXPECT_EQ(describe(*step), c.commands);
        // The label given to between is kept, even if the step has only one command with a label
        // of its own.
        EXPECT_EQ(step->label(before), "Edit Things");
        Design made = before;
        ASSERT_TRUE(step->applyTo(made));
        // The case with a NaN passes only if comparing designs goes by bits as well, since a plain
        // == on the numbers would call the two different.
        EXPECT_EQ(made, after);
    }
}

// Designs a window can hold (names unique and given, kinds it can build),
// changed in up to three ways at once: every pair has a step between them,
// and the step gives the second design bit for bit.
TEST(DesignCommand, BetweenAnyTwoDesignsOfAWindowThereIsAStep)
{
    // The fixed seed makes each run with the same standard library draw the same changes, so a
    // failure can be repeated.
    std::mt19937 random(20261218);
    // Gives an index from 0 to n - 1. n must not be 0, because n - 1 would wrap around to the
    // largest size.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Includes the values that only a comparison by bits handles rightly: 0 against -0, and NaN
    // against itself.
    const double values[] = {0.0, -0.0, 1.0, 250.0, -1e-7, HUGE_VAL, std::nan("")};
    const Design::Element kinds[] = {
        {MatrixGenerator::propagation, "", {{"d", 10.0}}},
        {MatrixGenerator::lens, "", {{"f", 50.0}}},
        {MatrixGenerator::curvedEndMirror, "", {{"ROC", 200.0}}},
        {MatrixGenerator::flatEndMirror, "", {}},
    };
    int named = 0;  // names never used before
    // Each call uses up a number, even if the element or its name is then thrown away, so two new
    // elements never share a name.
    const auto fresh = [&] {
        Design::Element e = kinds[pick(std::size(kinds))];
        e.name = "E" + std::to_string(named++);
        return e;
    };
    // Carried from round to round, so the designs drift away from the first one and change their
    // length on the way.
    Design before = halfSymmetric();
    for (int round = 0; round < 400; ++round) {
        Design after = before;
        std::vector<Design::Element>& el = after.elements;
        // One to three changes. The number is drawn once, in the loop's first part, and not again
        // on each pass.
        for (std::size_t change = 0, changes = 1 + pick(3); change < changes; ++change) {
            // With no elements left only an insertion is possible; the other cases would call pick
            // with 0.
            switch (el.empty() ? 0 : pick(6)) {
            // One more than the size, because the place after the last element counts too.
            case 0: el.insert(el.begin() + static_cast<std::ptrdiff_t>(pick(el.size() + 1)), fresh()); break;
            case 1: el.erase(el.begin() + static_cast<std::ptrdiff_t>(pick(el.size()))); break;
            // Both picks may give the same element, which leaves the design as it was. A round may
            // therefore end with two equal designs, and there must be a step for that as well.
            case 2: std::swap(el[pick(el.size())], el[pick(el.size())]); break;
            // Only the names trade places while kinds and values stay: a taken name cannot be
            // given to another element directly, so this is the hard case for a list of renames.
            case 3: std::swap(el[pick(el.size())].name, el[pick(el.size())].name); break;
            case 4: {
                Design::Element& e = el[pick(el.size())];
                // A flat mirror has no parameters, so there is nothing to set.
                if (!e.parameters.empty())
                    e.parameters[0].value = values[pick(std::size(values))];
                break;
            }
            default: {
                // Another kind under the same name, or a new name.
                Design::Element& e = el[pick(el.size())];
                // Copied before the element is overwritten, since the next line replaces the name
                // along with the rest.
                const std::string name = pick(2) ? e.name : fresh().name;
                e = fresh();
                e.name = name;
            }
            }
        }
        if (pick(4) == 0)
            after.wavelength = values[pick(std::size(values))];
        // Writes both designs out as file text, so a failing round shows the exact pair without
        // running it again.
        SCOPED_TRACE(SetupFile::write(before) + "\n->\n" + SetupFile::write(after));
        const std::optional<Command> step = Command::between(before, after, "Step");
        ASSERT_TRUE(step.has_value());
        Design made = before;
        // Stops the whole test on a failure, because the next round builds on the result of this
        // one.
        ASSERT_TRUE(step->applyTo(made));
        ASSERT_TRUE(made == after);
        before = std::move(after);
    }
}

TEST(DesignDocument, TypingIsOneStepPerFieldEndedByTheNextAction)
{
    using View = DesignDocument::View;
    // What the window would send for one keystroke. The batch carries the label under which the
    // whole typing step is later undone.
    const auto wavelength = [](double um) { return Command::Batch{"Edit Wavelength", {Command::SetWavelength{um}}}; };
    const auto description = [](const char* text) {
        return Command::Batch{"Edit Description", {Command::SetDescription{text}}};
    };
    // The number says which field is being typed in: a keystroke with the same number extends the
    // open step, another number closes it and begins a new one.
    const int wavelengthField = 30;
    const int descriptionField = 31;

    {
        SCOPED_TRACE("keystrokes in one field are one step, told one by one");
        DesignDocument doc(halfSymmetric());
        int told = 0;
        const DesignDocument::Subscription s = doc.subscribe([&](const DesignDocument&) { ++told; });
        // Four keystrokes are accepted, but the last repeats both the value and the view of the
        // one before, so there are only three changes to tell.
        for (double um : {1.0, 1.06, 1.07, 1.07})
            ASSERT_TRUE(doc.type(wavelength(um), View{{"typed"}, 1}, wavelengthField));
        EXPECT_EQ(told, 3);  // a keystroke that changes nothing is not told
        EXPECT_EQ(doc.setup().wavelength, 1.07);
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(doc.undoLabel(), "Edit Wavelength");
        // One undo takes back all three values, and nothing is left to undo after it.
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.setup(), halfSymmetric());
        EXPECT_FALSE(doc.canUndo());
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.setup().wavelength, 1.07);
        // The step also holds the text of the fields, so redo brings back what was typed along
        // with the value.
        EXPECT_EQ(doc.current().fields, std::vector<std::string>{"typed"});
    }
    {
        SCOPED_TRACE("another field, or an action, ends the step");
        DesignDocument doc(halfSymmetric());
        // Makes three steps from four actions: the wavelength, both description keystrokes
        // together, and the parameter. The undo loop below meets them in reverse order.
        doc.type(wavelength(0.8), View{}, wavelengthField);
        doc.type(description("a"), View{}, descriptionField);
        doc.type(description("ab"), View{}, descriptionField);
        ASSERT_TRUE(doc.apply(Command::SetParameter{1, "d", 50.0}));
        EXPECT_FALSE(doc.typingOpen());
        for (const char* label : {"Edit d of Gap", "Edit Description", "Edit Wavelength"}) {
            EXPECT_EQ(doc.undoLabel(), label);
            ASSERT_TRUE(doc.undo());
        }
        EXPECT_EQ(doc.setup(), halfSymmetric());
    }
    {
        SCOPED_TRACE("typing back to where it began is no step, and keeps what can be redone");
        DesignDocument doc(halfSymmetric());
        // Applying and undoing leaves one step to redo, which the typing below first hides and
        // then gives back.
        doc.apply(Command::SetParameter{1, "d", 50.0});
        doc.undo();
        doc.type(wavelength(2.0), View{}, wavelengthField);
        EXPECT_FALSE(doc.canRedo());  // the typed change would drop it
        // With the first value typed again the open step has no effect, so it is dropped and the
        // older redo step returns. What could be redone must therefore be kept for as long as the
        // typing is open.
        doc.type(wavelength(halfSymmetric().wavelength), View{}, wavelengthField);
        EXPECT_FALSE(doc.canUndo());
        EXPECT_EQ(doc.redoLabel(), "Edit d of Gap");
        // Closing the typing must not turn the step without effect into one after all, nor discard
        // the redo step.
        doc.endTyping();
        EXPECT_FALSE(doc.canUndo());
        EXPECT_TRUE(doc.canRedo());
        EXPECT_FALSE(doc.modified());
    }
    {
        SCOPED_TRACE("a text that is no value yet is a step of the fields alone");
        // Starts as saved, with the text 1.064 in the field and -1 as the selection.
        DesignDocument doc(halfSymmetric(), true, View{{"1.064"}, -1});
        // The batch is empty, because 1.0x gives no wavelength to set. The text alone differs, and
        // that is enough for a step, for modified to be true and for undo to restore the old text.
        doc.type(Command::Batch{"Edit Wavelength", {}}, View{{"1.0x"}, -1}, wavelengthField);
        EXPECT_TRUE(doc.modified());
        doc.endTyping();
        EXPECT_EQ(doc.undoLabel(), "Edit Wavelength");
        doc.undo();
        EXPECT_EQ(doc.current().fields, std::vector<std::string>{"1.064"});
    }
    {
        SCOPED_TRACE("saving ends the typing; undo selects what was selected before the step");
        // Given false, the document starts out modified, so the later check shows that it is
        // markSaved that clears it.
        DesignDocument doc(halfSymmetric(), false);
        doc.select(2);
        // The keystroke comes with selection 0, and select(1) then replaces it within the same
        // open step. Undo must give 2, from before the step, and redo must give 1, the last
        // selection and not the 0.
        doc.type(wavelength(0.5), View{{}, 0}, wavelengthField);
        doc.select(1);  // while typing: the typing step's selection
        doc.markSaved();
        EXPECT_FALSE(doc.typingOpen());
        EXPECT_FALSE(doc.modified());
        doc.undo();
        EXPECT_EQ(doc.current().selection, 2);
        // The saved state is the one with the typing in it, so undoing moves away from it and the
        // document counts as modified again.
        EXPECT_TRUE(doc.modified());
        doc.redo();
        EXPECT_EQ(doc.current().selection, 1);
    }
    {
        SCOPED_TRACE("a refused keystroke leaves the other field's step open");
        DesignDocument doc(halfSymmetric());
        doc.type(wavelength(0.5), View{}, wavelengthField);
        // There is no element 9, so the command is refused. Although it comes from another field,
        // it must not close the step that is open.
        EXPECT_FALSE(doc.type(Command::SetParameter{9, "d", 1.0}, View{}, descriptionField));
        EXPECT_TRUE(doc.typingOpen());
        EXPECT_FALSE(doc.canRedo());
        doc.type(wavelength(0.6), View{}, wavelengthField);
        doc.undo();
        // The second wavelength keystroke still joined the first, so a single undo reaches the
        // start.
        EXPECT_EQ(doc.setup(), halfSymmetric());
    }
}

TEST(DesignDocument, ASetAsAUserTypesItIsACommand)
{
    const Design s = halfSymmetric();
    // An empty reason marks a text that must be accepted; any other must turn up in the
    // explanation.
    struct Case {
        const char* text;
        const char* reason;  // empty: accepted
    };
    // An element can be given by name or by position, and Gap and 1 are the same one here. The
    // whole text after the equals sign has to be a number: neither 12 mm nor 1,5 may be read as
    // just its leading digits.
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
        // Only two texts get this far, and their first letter tells them apart: Gap:d=150 gives
        // 150, and 1:d=1e3 gives 1000.
        EXPECT_EQ(doc.setup().elements[1].parameters[0].value, c.text[0] == 'G' ? 150.0 : 1000.0);
    }
}

}  // namespace
