// Tools > Solve ...: the solver driven through its window. A half-symmetric
// cavity of R = 200 mm has two lengths for one radius on its flat mirror,
// L = 50 and 150 mm where w0^2 = (lambda/pi) sqrt(L (R - L)) (Kogelnik and
// Li); the design on screen follows the solution selected, Apply is one
// undo step, and closing without Apply gives the design back.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "gui/dialogs/SolveWindow.h"
#include "lib/io/numbertext.h"
#include "lib/design/setupfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Access = MainWindowTestAccess;

// Runs the solver window against a real main window: a cavity is saved, opened and solved through
// the same controls and menu ids a user would reach. The helpers put values into the controls and
// send the events, while the checks read the design from the main window's snapshot, so a preview
// counts only once it has reached the design. Each test starts with the gap at 100 mm, which is
// not a solution, so a gap still at 100 means that nothing was previewed or that it was taken
// back.
class SolveWindowTest : public DiagramFixture {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use solver
    // unchecked. The type is written ::Setup because testing::Test has a member called Setup that
    // would hide it.
    void SetUp() override
    {
        DiagramFixture::SetUp();
        ::Setup s;
        s.configuration = BeamPath::cavity;
        s.wavelength = 1.064;
        s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                      {MatrixGenerator::propagation, "Gap", {{"d", 100.0}}},
                      {MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 200.0}}}};
        const wxString file = folder.file("half.quon");
        ASSERT_TRUE(SetupFile::save(s, std::string(file.fn_str())));
        ASSERT_TRUE(window->openFile(file));
        ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::solveId));
        solver = Access::solveWindow(*window);
        ASSERT_NE(solver, nullptr);
        ASSERT_TRUE(solver->IsShown());
    }

    void choose(wxChoice* choice, const char* item)
    {
        // SetStringSelection sends no event in wxWidgets, so the choice event a user's pick would
        // cause is sent by hand.
        ASSERT_TRUE(choice->SetStringSelection(item)) << item;
        guitest::sendCommand(choice, wxEVT_CHOICE, choice->GetSelection(), item);
    }
    void click(int id)
    {
        wxWindow* button = solver->FindWindow(id);
        ASSERT_NE(button, nullptr);
        guitest::sendCommand(button, wxEVT_BUTTON);
    }
    void select(long row)
    {
        solver->solutions->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        guitest::processPending();
    }
    // Reads by position: the element at index 1 and its first parameter, whatever design is open.
    double gap() { return Access::snapshot(*window).elements[1].parameters[0].value; }
    std::string undoLabel()
    {
        // GetItemLabelText drops the mnemonic and the accelerator, which leaves only the words to
        // compare.
        return listtest::text(window->GetMenuBar()->FindItem(MainWindow::undoId)->GetItemLabelText());
    }

    void stateTheProblem()
    {
        choose(solver->variableElement, "Gap");
        choose(solver->variableParameter, "d");
        solver->variableLow->ChangeValue("1");
        solver->variableHigh->ChangeValue("199");
        click(SolveWindow::addVariableId);
        choose(solver->targetElement, "HR");
        choose(solver->targetQuantity, "w");
        // The wavelength is put in mm (1.064 um = 1.064e-3 mm), so w comes out in mm, about
        // 0.1713. L (R - L) is 7500 for 50 and for 150, and the range 1..199 holds both; the
        // starting 100 would give about 0.184.
        const double w = std::sqrt(1.064e-3 / M_PI * std::sqrt(50.0 * 150.0));
        solver->targetValue->ChangeValue(wxString::FromUTF8(numbertext::formatShortest(w).c_str()));
        solver->targetTolerance->ChangeValue("1e-9");
        click(SolveWindow::addTargetId);
    }

    TempFolder folder{"quon-solve"};
    SolveWindow* solver = nullptr;
};

TEST_F(SolveWindowTest, SolutionsArePreviewedAndOneIsAppliedAsOneStep)
{
    stateTheProblem();
    EXPECT_EQ(solver->variableTexts(), std::vector<std::string>{"Gap:d=1..199"});
    ASSERT_EQ(solver->targetTexts().size(), 1u);
    click(SolveWindow::solveId);
    ASSERT_TRUE(solver->result());
    EXPECT_TRUE(solver->result()->converged);
    ASSERT_EQ(solver->solutions->GetItemCount(), 2);

    // Each selected solution is on screen at once, without an undo step.
    double shown[2];
    for (long row : {0L, 1L}) {
        select(row);
        shown[row] = gap();
        // Compared exactly: the design must carry the solver's own number, not one rounded for
        // display.
        EXPECT_EQ(shown[row], solver->result()->solutions[static_cast<std::size_t>(row)].values[0].second);
        EXPECT_NE(solver->details->GetValue().Find("d(HR:w)/d(Gap:d)"), wxNOT_FOUND);
    }
    // Sorted because the test does not rely on the order in which the solver lists its solutions.
    std::sort(shown, shown + 2);
    // Near 50 mm, w changes by w/4 * 100/7500, about 5.7e-4 per mm of gap, so an error of 1e-9 mm
    // in w moves the gap by about 1.8e-6 mm, inside the 1e-5 allowed.
    EXPECT_NEAR(shown[0], 50.0, 1e-5);
    EXPECT_NEAR(shown[1], 150.0, 1e-5);
    EXPECT_EQ(undoLabel(), "Undo") << "looking is no step";

    // Row 1 is still selected from the loop, so that is the solution applied. Its gap is kept to
    // compare with the design after redo.
    click(SolveWindow::applyId);
    const double applied = gap();
    EXPECT_NE(applied, 100.0);
    EXPECT_EQ(undoLabel(), "Undo Apply Solution");
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::undoId));
    EXPECT_EQ(gap(), 100.0);
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::redoId));
    EXPECT_EQ(gap(), applied);
}

TEST_F(SolveWindowTest, ClosingWithoutApplyGivesTheDesignBack)
{
    stateTheProblem();
    click(SolveWindow::solveId);
    ASSERT_EQ(solver->solutions->GetItemCount(), 2);
    select(1);
    EXPECT_NE(gap(), 100.0);
    solver->Close();
    guitest::processPending();
    EXPECT_EQ(gap(), 100.0);
    EXPECT_EQ(undoLabel(), "Undo");
}

// A preview that something else replaced is not taken back: another design
// opened while a solution was shown stays, and so does an edit typed on
// top of a preview (it is a step of its own, on the design it was made on).
TEST_F(SolveWindowTest, APreviewReplacedByTheUserIsLeftAlone)
{
    stateTheProblem();
    click(SolveWindow::solveId);
    ASSERT_EQ(solver->solutions->GetItemCount(), 2);
    select(1);
    const double previewed = gap();
    // If the preview equalled the original gap, the check after closing could not tell a kept
    // preview from a restored design.
    ASSERT_NE(previewed, 100.0);

    // SetValue sends a text event, unlike ChangeValue, so the window takes this as an edit by the
    // user.
    window->WavelengthText->SetValue("0.8");
    guitest::processPending();
    ASSERT_EQ(Access::snapshot(*window).wavelength, 0.8);
    solver->Close();
    guitest::processPending();
    EXPECT_EQ(Access::snapshot(*window).wavelength, 0.8);
    EXPECT_EQ(gap(), previewed);

    // The solver was closed above, so its pointer is fetched again before anything uses it.
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::solveId));
    solver = Access::solveWindow(*window);
    ASSERT_NE(solver, nullptr);
    stateTheProblem();
    click(SolveWindow::solveId);
    select(0);
    ::Setup other;
    other.wavelength = 1.0;
    // B sits at index 1 like Gap in the first design, so gap() reads its 42, a value that can't be
    // confused with the 100 a wrong restore would bring.
    other.elements = {{MatrixGenerator::flatEndMirror, "A", {}},
                      {MatrixGenerator::propagation, "B", {{"d", 42.0}}},
                      {MatrixGenerator::flatEndMirror, "C", {}}};
    const wxString file = folder.file("other.quon");
    ASSERT_TRUE(SetupFile::save(other, std::string(file.fn_str())));
    ASSERT_TRUE(window->openFile(file));
    solver->Close();
    guitest::processPending();
    EXPECT_EQ(Access::snapshot(*window).elements[1].name, "B");
    EXPECT_EQ(gap(), 42.0);
}

TEST_F(SolveWindowTest, WhatDoesNotFitIsRefusedWithItsReason)
{
    choose(solver->variableElement, "Gap");
    choose(solver->variableParameter, "d");
    struct Case {
        const char* low;
        const char* high;
        const char* reason;
    };
    // Each pair is meant to fail for one reason: a decimal comma is not read as 1, 9 and 5 are
    // numbers in the wrong order, and inf parses and lies above 1, so only the check for finite
    // bounds can refuse it.
    for (const Case& c : {Case{"abc", "5", "must be numbers"}, Case{"1,5", "5", "must be numbers"},
                          Case{"9", "5", "LO < HI"}, Case{"1", "inf", "finite"}}) {
        solver->variableLow->ChangeValue(c.low);
        solver->variableHigh->ChangeValue(c.high);
        click(SolveWindow::addVariableId);
        EXPECT_NE(solver->status->GetLabel().Find(c.reason), wxNOT_FOUND) << solver->status->GetLabel();
        // A refused pair adds nothing, so the next case starts from an empty list too.
        EXPECT_TRUE(solver->variableTexts().empty());
    }
    // Solving without a target says so, and changes nothing.
    solver->variableLow->ChangeValue("1");
    solver->variableHigh->ChangeValue("199");
    // This variable is valid, which leaves the missing target as the reason for the refusal.
    click(SolveWindow::addVariableId);
    click(SolveWindow::solveId);
    EXPECT_NE(solver->status->GetLabel().Find("no target"), wxNOT_FOUND) << solver->status->GetLabel();
    EXPECT_EQ(gap(), 100.0);
}

}  // namespace
