// The history of a design: undo and redo walk the recorded states exactly,
// a new action after undoing drops the steps ahead, the saved state is
// recognised only while it is still in the history, and the bounds drop the
// oldest steps first.
#include <gtest/gtest.h>

#include <string>

#include "lib/design/history.h"
#include "lib/design/setup.h"

namespace {

// A design told apart by its wavelength, with one element whose parameter
// carries the same number, so that equal states are equal bit for bit.
History::Entry state(double wavelength, const std::string& label = "Edit Wavelength")
{
    History::Entry e;
    e.setup.wavelength = wavelength;
    Setup::Element lens;
    lens.kind = MatrixGenerator::lens;
    lens.name = "L";
    lens.parameters.push_back({"f", wavelength * 100.0});
    e.setup.elements.push_back(lens);
    e.fields = {std::to_string(wavelength)};
    e.label = label;
    return e;
}

double wavelengthOf(const History::Entry* e)
{
    return e ? e->setup.wavelength : -1.0;
}

TEST(History, UndoAndRedoWalkTheRecordedStatesAndNameTheirActions)
{
    History h;
    h.start(state(1.0), true);
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.undoLabel(), "");
    ASSERT_TRUE(h.record(state(2.0, "Add Element")));
    ASSERT_TRUE(h.record(state(3.0, "Edit f of L")));
    EXPECT_EQ(h.undoLabel(), "Edit f of L");
    EXPECT_EQ(h.redoLabel(), "");

    EXPECT_EQ(wavelengthOf(h.undo()), 2.0);
    EXPECT_EQ(h.undoLabel(), "Add Element");
    EXPECT_EQ(h.redoLabel(), "Edit f of L");
    EXPECT_EQ(wavelengthOf(h.undo()), 1.0);
    EXPECT_EQ(h.undo(), nullptr) << "nothing before the start";
    EXPECT_EQ(h.current().setup, state(1.0).setup);

    EXPECT_EQ(wavelengthOf(h.redo()), 2.0);
    EXPECT_EQ(wavelengthOf(h.redo()), 3.0);
    EXPECT_EQ(h.redo(), nullptr);
    EXPECT_EQ(h.undoSteps(), 2u);
    EXPECT_EQ(h.redoSteps(), 0u);
}

TEST(History, OnlyAChangedStateIsAStep)
{
    struct Case {
        const char* what;
        void (*change)(History::Entry&);
        bool step;
    };
    const Case cases[] = {
        {"nothing", [](History::Entry&) {}, false},
        {"another selection", [](History::Entry& e) { e.selection = 0; }, false},
        {"another label", [](History::Entry& e) { e.label = "Move Element Up"; }, false},
        {"a field's text", [](History::Entry& e) { e.fields[0] = "1.0"; }, true},
        // Bit for bit: a sign of zero is a change the user can see.
        {"-0 for 0", [](History::Entry& e) { e.setup.elements[0].parameters[0].value = -0.0; }, true},
        {"an element's name", [](History::Entry& e) { e.setup.elements[0].name = "Fold"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        History h;
        History::Entry start = state(0.0);
        start.setup.elements[0].parameters[0].value = 0.0;
        h.start(start, true);
        History::Entry next = start;
        c.change(next);
        EXPECT_EQ(h.record(next), c.step);
        EXPECT_EQ(h.undoSteps(), c.step ? 1u : 0u);
        EXPECT_EQ(h.atSaved(), !c.step);
        EXPECT_EQ(h.current().selection, next.selection) << "the selection is always taken";
    }
}

TEST(History, ANewActionAfterUndoingDropsTheStepsAhead)
{
    History h;
    h.start(state(1.0), false);
    h.record(state(2.0));
    h.record(state(3.0));
    h.record(state(4.0));
    h.undo();
    h.undo();
    ASSERT_EQ(h.redoSteps(), 2u);
    ASSERT_TRUE(h.record(state(5.0, "Remove Element")));
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.redoLabel(), "");
    EXPECT_EQ(wavelengthOf(h.undo()), 2.0);
    EXPECT_EQ(wavelengthOf(h.redo()), 5.0);
}

TEST(History, TheSavedMarkFollowsTheStatesUntilItsStateIsDropped)
{
    History h;
    h.start(state(1.0), true);
    h.record(state(2.0));
    EXPECT_FALSE(h.atSaved());
    h.undo();
    EXPECT_TRUE(h.atSaved()) << "undone back to the file";
    h.redo();
    h.markSaved();
    EXPECT_TRUE(h.atSaved());
    h.undo();
    EXPECT_FALSE(h.atSaved());

    // The saved state was ahead and a new action replaced it: no state of
    // the history is the file any more.
    h.record(state(3.0));
    h.undo();
    EXPECT_FALSE(h.atSaved());
    h.redo();
    EXPECT_FALSE(h.atSaved());

    // A design opened from no file (a recovered one) was never saved.
    h.start(state(1.0), false);
    EXPECT_FALSE(h.atSaved());
}

TEST(History, AtMostAThousandStepsAreKeptTheOldestDroppedFirst)
{
    History h;
    h.start(state(0.0), true);
    for (int i = 1; i <= 1005; ++i)
        h.record(state(i));
    EXPECT_EQ(h.undoSteps(), 1000u);
    EXPECT_EQ(wavelengthOf(&h.current()), 1005.0);
    const History::Entry* oldest = nullptr;
    while (const History::Entry* e = h.undo())
        oldest = e;
    EXPECT_EQ(wavelengthOf(oldest), 5.0);
    EXPECT_FALSE(h.atSaved()) << "the saved start was dropped";
}

TEST(History, AtMostSixtyFourMegabytesAreKeptButNeverTheCurrentStateDropped)
{
    const std::size_t megabyte = std::size_t(1) << 20;
    History h;
    h.start(state(0.0), true);
    for (int i = 1; i <= 80; ++i) {
        History::Entry big = state(i);
        big.setup.description.assign(megabyte, 'x');
        h.record(big);
        ASSERT_LE(h.bytes(), History::defaultMaxBytes) << "after step " << i;
    }
    EXPECT_EQ(wavelengthOf(&h.current()), 80.0);
    EXPECT_GE(h.undoSteps(), 60u) << "no more dropped than the bound asks";
    EXPECT_LT(h.undoSteps(), 64u);

    // One state larger than the bound still stays, alone.
    History small(History::defaultMaxSteps, 4 * megabyte);
    small.start(state(0.0), true);
    History::Entry huge = state(1.0);
    huge.setup.description.assign(5 * megabyte, 'x');
    small.record(huge);
    EXPECT_EQ(small.undoSteps(), 0u);
    EXPECT_EQ(small.current().setup.description.size(), 5 * megabyte);
}

TEST(History, TheEstimateGrowsWithTheDesign)
{
    History::Entry one = state(1.0);
    History::Entry fifty = one;
    for (int i = 1; i < 50; ++i)
        fifty.setup.elements.push_back(one.setup.elements[0]);
    const std::size_t a = History::bytes(one);
    const std::size_t b = History::bytes(fifty);
    EXPECT_GT(b, a + 49 * sizeof(Setup::Element));
    History h;
    h.start(one, true);
    h.record(fifty);
    EXPECT_EQ(h.bytes(), a + b);
    h.undo();
    h.record(state(2.0));
    EXPECT_EQ(h.bytes(), a + History::bytes(state(2.0))) << "dropped redo steps leave the count";
}

}  // namespace
