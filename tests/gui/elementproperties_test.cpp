// The property table of the selected element, reading typed values back,
// the configuration radio box and the text fields that redraw the beam.
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "lib/io/numbertext.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using listtest::addElement;
using listtest::editValueCell;
using listtest::select;
using listtest::tableRows;
using listtest::text;
using Rows = std::vector<std::vector<std::string>>;

namespace {

MatrixGenerator* element(MainWindow& window, unsigned int i)
{
    return MainWindowTestAccess::Path(window)->getElement(i);
}

}  // namespace

TEST(NumberText, WritesFixedSixDecimalsAndReadsTheLongestLeadingNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Format {
        double value;
        const char* text;
    };
    for (const Format& f : {Format{0.0, "0.000000"}, Format{1e-7, "0.000000"},
                            Format{-12.5, "-12.500000"}, Format{1e6, "1000000.000000"},
                            Format{0.0000006, "0.000001"}, Format{inf, "inf"},
                            Format{-inf, "-inf"}}) {
        EXPECT_EQ(numbertext::formatFixed(f.value), f.text) << f.value;
    }
    // The widest double still comes out whole.
    EXPECT_EQ(numbertext::formatFixed(std::numeric_limits<double>::max()).size(), 309u + 7u);

    struct Read {
        const char* text;
        double value;
    };
    for (const Read& r : {Read{"abc", 0}, Read{"12abc", 12}, Read{"", 0}, Read{"1e3", 1000},
                          Read{"  -2.5", -2.5}, Read{"+.5e-1x", 0.05}, Read{"1,5", 1},
                          Read{"1e", 1}, Read{"-", 0}, Read{".", 0}, Read{"1e999", inf}}) {
        EXPECT_EQ(numbertext::parseLeadingNumber(r.text), r.value) << '"' << r.text << '"';
    }
    EXPECT_TRUE(std::isnan(numbertext::parseLeadingNumber("nan")));
}

TEST(NumberText, KeepsTheDecimalPointUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma could be set up";
    }
    EXPECT_EQ(numbertext::formatFixed(2.5), "2.500000");
    EXPECT_EQ(numbertext::parseLeadingNumber("2.5"), 2.5);
    EXPECT_EQ(numbertext::parseLeadingNumber("2,5"), 2.0);
    double whole = 0;
    EXPECT_TRUE(numbertext::parseWholeNumber("0.25", whole));
    EXPECT_EQ(whole, 0.25);
    EXPECT_FALSE(numbertext::parseWholeNumber("0,25", whole));
}

TEST_F(MainWindowFixture, TheTableShowsNameValueAndUnitOfEveryParameterOfTheSelectedElement)
{
    struct Case {
        MatrixGenerator::type kind;
        Rows rows;
    };
    const Case cases[] = {
        // New elements hold the values Add Element proposes.
        {MatrixGenerator::lens, {{"f", "100.000000", "mm"}}},
        {MatrixGenerator::flatEndMirror, {}},
        {MatrixGenerator::curvedInterface,
         {{"nIn", "1.000000", ""},
          {"nOut", "1.500000", ""},
          {"R", "100.000000", "mm"},
          {"ThetaX", "0.000000", "rad"},
          {"ThetaY", "0.000000", "rad"}}},
    };
    CountingMainWindow& w = *window;
    for (const Case& c : cases) {
        addElement(w, c.kind, listtest::atEnd);
    }
    for (unsigned int i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(MatrixGenerator::getTypeString(cases[i].kind));
        select(w, static_cast<int>(i));
        EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(w), element(w, i));
        EXPECT_EQ(tableRows(w), cases[i].rows);
    }
}

// A cell counts only when its whole text, spaces trimmed, is a number;
// otherwise the value before stays, and the cell keeps the typed text.
TEST_F(MainWindowFixture, ATypedValueCountsOnlyWhenWhollyANumberAndIsKeptAsTyped)
{
    struct Case {
        const char* typed;
        double stored;
    };
    const Case cases[] = {{"abc", 99}, {"12abc", 99}, {"", 99}, {"1e3", 1000},
                          {" 7.25", 7.25}, {"7.25  ", 7.25}, {"-0.5mm", 99}, {"1,5", 99},
                          // Beyond a double: no number a parameter can hold.
                          {"1e999", 99}};
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 0);
    double* f = element(w, 0)->getParameter(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        *f = 99.0;
        editValueCell(w, 0, "99");  // a known starting text, so every case changes the cell
        w.resetCalls();
        editValueCell(w, 0, c.typed);
        EXPECT_EQ(w.calls("elementDataChanged"), 1);
        EXPECT_EQ(*f, c.stored);
        EXPECT_EQ(text(w.elementDataTable->GetCellValue(0, 1)), c.typed);
    }
    // The next refresh shows the stored value in the table's own format.
    select(w, 0);
    EXPECT_EQ(tableRows(w), (Rows{{"f", "99.000000", "mm"}}));
}

TEST_F(MainWindowFixture, AnEditRecomputesTheResults)
{
    CountingMainWindow& w = *window;
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 0);
    editValueCell(w, 0, "-50");
    // The open path's system matrix is the lens: C = -1/f.
    EXPECT_EQ(text(w.textSystemMatrixCX->GetValue()), "0.020000");
}

// A click into the list selects before the grid closes its cell editor, so
// the selection arrives while the typed text is still only in the editor.
TEST_F(MainWindowFixture, AValueStillBeingTypedIsKeptWhenAnotherElementIsChosen)
{
    CountingMainWindow& w = *window;
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    addElement(w, MatrixGenerator::propagation, listtest::atEnd);
    select(w, 0);
    wxGrid* grid = w.elementDataTable;
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl(true);
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
    wxTextCtrl* entry = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    editor->DecRef();
    ASSERT_NE(entry, nullptr);
    entry->ChangeValue("-50");
    w.resetCalls();
    select(w, 1);
    EXPECT_EQ(*element(w, 0)->getParameter(0), -50.0);
    EXPECT_EQ(w.calls("elementDataChanged"), 1);
    EXPECT_EQ(text(w.textSystemMatrixCX->GetValue()), "0.020000");
    EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(w), element(w, 1));
    EXPECT_EQ(tableRows(w).size(), 1u);
    EXPECT_EQ(tableRows(w)[0][0], "d");
}

TEST_F(MainWindowFixture, EditsOfNameAndUnitReachNoElement)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    *element(w, 0)->getParameter(0) = 1e-7;
    select(w, 0);  // the table shows it as 0.000000
    w.elementDataTable->SetCellValue(0, 0, "g");
    w.elementDataTable->SetCellValue(0, 2, "m");
    wxGridEvent changed(w.elementDataTable->GetId(), wxEVT_GRID_CELL_CHANGED, w.elementDataTable, 0, 0);
    w.elementDataTable->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(w.calls("elementDataChanged"), 1);
    EXPECT_EQ(*element(w, 0)->getParameter(0), 1e-7);
    EXPECT_EQ(element(w, 0)->getParameter("f"), element(w, 0)->getParameter(0));
    select(w, 0);
    EXPECT_EQ(tableRows(w), (Rows{{"f", "0.000000", "mm"}}));
}

// The table shows values to six decimals; only what the user changed may go
// back into the element, or merely looking at an element would round it.
TEST_F(MainWindowFixture, UntouchedCellsLeaveTheExactValuesAlone)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::duct, listtest::atEnd);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    MatrixGenerator* duct = element(w, 0);
    double& n0 = *duct->getParameter("n0");
    double& n2 = *duct->getParameter("n2");
    n0 = 1.23456789;
    n2 = 1e-7;

    select(w, 0);
    EXPECT_EQ(tableRows(w)[2], (std::vector<std::string>{"n2", "0.000000", ""}));
    select(w, 1);
    select(w, 0);
    EXPECT_EQ(n2, 1e-7) << "selecting another element rounded n2";
    EXPECT_EQ(n0, 1.23456789);

    // Editing one cell writes that one; its neighbours keep their values.
    editValueCell(w, 0, "250");
    EXPECT_EQ(duct->getDistance(), 250.0);
    EXPECT_EQ(n2, 1e-7);
    EXPECT_EQ(n0, 1.23456789);

    // Moves refresh the table too.
    guitest::sendCommand(w.DownButton, wxEVT_BUTTON);
    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
    EXPECT_EQ(n2, 1e-7);
    EXPECT_EQ(n0, 1.23456789);

    // A typed value is exact, also after refreshes.
    editValueCell(w, 2, "0.0000003");
    EXPECT_EQ(n2, 3e-7);
    select(w, 1);
    select(w, 0);
    EXPECT_EQ(n2, 3e-7);

    // Typing back the very text the table first showed is an edit as well.
    editValueCell(w, 1, "5");
    editValueCell(w, 1, "1.234568");
    EXPECT_EQ(n0, 1.234568);
}

// A curved interface keeps one tilt only and zeroes the smaller angle in
// itself, while the table goes on showing the angle as it was. Writing that
// shown value back, as every edit does, keeps element and table as one: once
// the larger angle is typed back to 0, the other one is in force again.
TEST_F(MainWindowFixture, AnAngleTheElementZeroedIsWrittenBackFromTheTable)
{
    CountingMainWindow& w = *window;
    // Open, so that the one element alone forms a system matrix.
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    addElement(w, MatrixGenerator::curvedInterface, listtest::atEnd);
    select(w, 0);
    MatrixGenerator* surface = element(w, 0);
    editValueCell(w, 4, "0.2");
    select(w, 0);  // rebuilt: the ThetaY cell is untouched from here on
    editValueCell(w, 3, "0.5");
    EXPECT_EQ(*surface->getParameter("ThetaY"), 0.0) << "the larger tilt did not win";
    EXPECT_EQ(tableRows(w)[4][1], "0.200000");

    editValueCell(w, 3, "0");
    EXPECT_EQ(*surface->getParameter("ThetaX"), 0.0);
    EXPECT_EQ(*surface->getParameter("ThetaY"), 0.2) << "the table shows 0.2, the element holds another";
}

TEST_F(MainWindowFixture, TheTableFollowsThePointDecimalUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma could be set up";
    }
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    *element(w, 0)->getParameter(0) = 0.5;
    select(w, 0);
    EXPECT_EQ(tableRows(w), (Rows{{"f", "0.500000", "mm"}}));
    editValueCell(w, 0, "2.5");
    EXPECT_EQ(*element(w, 0)->getParameter(0), 2.5);
}

TEST_F(MainWindowFixture, ConfigurationSetsThePathTheInitialBeamFieldsAndTheStabilityControls)
{
    struct Case {
        int item;
        BeamPath::configuration configuration;
        bool cavity;
    };
    const Case cases[] = {{2, BeamPath::open, false},  {0, BeamPath::cavity, true},
                          {2, BeamPath::open, false},  {1, BeamPath::ring, true},
                          {1, BeamPath::ring, true},   {2, BeamPath::open, false}};
    CountingMainWindow& w = *window;
    wxTextCtrl* const beamFields[] = {w.InnitialWXText, w.InnitialRXText, w.InnitialWYText,
                                      w.InnitialRYText};
    wxWindow* const stabilityControls[] = {w.StabilityXChoice, w.StabilityXRange,
                                           w.StabilityYChoice, w.StabilityYRange,
                                           w.generateStabilityButton};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        w.ConfigurationChoice->SetSelection(c.item);
        w.resetCalls();
        guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, c.item);
        EXPECT_EQ(w.calls("configurationChanged"), 1);
        EXPECT_EQ(MainWindowTestAccess::Path(w)->getConfiguration(), c.configuration);
        for (wxTextCtrl* field : beamFields) {
            EXPECT_EQ(field->IsEditable(), !c.cavity) << text(field->GetName());
        }
        for (wxWindow* control : stabilityControls) {
            EXPECT_EQ(control->IsEnabled(), c.cavity) << text(control->GetName());
        }
        // Results are recomputed (the matrix fields are written) and an
        // existing stability diagram no longer matches the path.
        EXPECT_EQ(text(w.textSystemMatrixAX->GetValue()), "1.000000");
        EXPECT_TRUE(MainWindowTestAccess::stabilityDiagramOutdated(w));
    }
}

TEST_F(MainWindowFixture, SwitchingConfigurationKeepsTheTypedInitialBeamForTheOpenPath)
{
    CountingMainWindow& w = *window;
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    wxTextCtrl* const beamFields[] = {w.InnitialWXText, w.InnitialRXText, w.InnitialWYText,
                                      w.InnitialRYText};
    for (wxTextCtrl* field : beamFields) {
        field->ChangeValue("0.3x");  // no number: no computed beam will look like it
    }
    // Lenses of focal length 0 (as a file may hold them; the cells refuse
    // them) make no stable cavity, so nothing writes an eigen beam into the
    // fields.
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    *element(w, 0)->getParameter(0) = 0.0;
    *element(w, 1)->getParameter(0) = 0.0;
    w.ConfigurationChoice->SetSelection(0);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 0);
    ASSERT_FALSE(MainWindowTestAccess::stablePath(w));
    for (wxTextCtrl* field : beamFields) {
        EXPECT_EQ(text(field->GetValue()), "") << "an unstable cavity has no beam to show";
        EXPECT_FALSE(field->IsEditable());
    }
    // Back to the open path, the fields hold what the user typed for it.
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    for (wxTextCtrl* field : beamFields) {
        EXPECT_EQ(text(field->GetValue()), "0.3x");
        EXPECT_TRUE(field->IsEditable());
    }
}

TEST_F(MainWindowFixture, EveryCharacterTypedIntoWavelengthOrInitialBeamRedrawsOnce)
{
    CountingMainWindow& w = *window;
    w.ConfigurationChoice->SetSelection(2);
    guitest::sendCommand(w.ConfigurationChoice, wxEVT_RADIOBOX, 2);
    struct Case {
        wxTextCtrl* field;
        const char* handler;
    };
    for (const Case& c : {Case{w.WavelengthText, "checkWavelength"},
                          Case{w.InnitialWYText, "checkInitBeam"},
                          Case{w.InnitialRXText, "checkInitBeam"}}) {
        SCOPED_TRACE(c.handler);
        c.field->ChangeValue("");
        c.field->SetFocus();
        w.resetCalls();
        testing::internal::CaptureStdout();
        for (const char* typed : {"0", ".", "5"}) {
            c.field->WriteText(typed);
        }
        c.field->Remove(0, 1);  // deleting a character is a change as well
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text(c.field->GetValue()), ".5");
        EXPECT_EQ(w.calls(c.handler), 4);
        EXPECT_EQ(listtest::traceRedraws(trace), 4) << trace;
    }
}

// The table's editor is a text field inside the window, so its keystrokes
// reach the window's text handler too; they must not evaluate a path that
// has not changed. The commit evaluates and redraws once.
TEST_F(MainWindowFixture, KeystrokesInAValueCellRedrawNothingUntilTheCommit)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 0);
    const double before = *element(w, 0)->getParameter(0);
    wxGrid* grid = w.elementDataTable;
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl(true);
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
    wxTextCtrl* entry = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    editor->DecRef();
    ASSERT_NE(entry, nullptr);
    entry->SetFocus();
    entry->ChangeValue("");
    w.resetCalls();
    testing::internal::CaptureStdout();
    for (const char* typed : {"2", "5", "0"})
        entry->WriteText(typed);
    const std::string typing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listtest::traceRedraws(typing), 0) << typing;
    EXPECT_EQ(*element(w, 0)->getParameter(0), before);

    testing::internal::CaptureStdout();
    grid->DisableCellEditControl();
    const std::string commit = testing::internal::GetCapturedStdout();
    EXPECT_EQ(*element(w, 0)->getParameter(0), 250.0);
    EXPECT_EQ(w.calls("elementDataChanged"), 1);
    EXPECT_EQ(listtest::traceRedraws(commit), 1) << commit;
}
