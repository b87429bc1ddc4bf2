// Every number the window shows belongs to the design on screen: the eigen
// beam follows the wavelength and disappears with stability, the unstable
// plane is named, a round trip on the edge of stability draws no sentinel,
// an invalid wavelength says so, and a Value cell read only in part says
// what was read. Name and Unit cannot be typed into, and the list's buttons
// act only on a selection.
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "lib/optics/elementcatalogue.h"
#include "lib/io/numbertext.h"
#include "gui/app/screenfit.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

std::string text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

class HonestWindow : public MainWindowFixture {
protected:
    BeamPath& path() { return *Access::Path(*window); }

    MatrixGenerator* add(MatrixGenerator::type kind,
                         std::vector<std::pair<std::string, double>> parameters = {})
    {
        MatrixGenerator* e = ElementCatalogue::create(kind).release();
        e->setName(path().generateUniqueName(e->getTypeString()));
        for (const auto& p : parameters)
            *e->getParameter(p.first) = p.second;
        path() << e;
        Access::refreshElementList(*window);
        return e;
    }

    // A flat mirror, d, a tilted focusing mirror (f = 100 mm), d, a flat
    // mirror. The tilt shortens the focal length in one plane (f cos t) and
    // lengthens it in the other (f / cos t); a plane is stable for
    // d <= 2 f of that plane.
    void folded(double d, const char* tilt)
    {
        add(MatrixGenerator::flatEndMirror);
        add(MatrixGenerator::propagation, {{"d", d}});
        add(MatrixGenerator::curvedMirror, {{"f", 100.0}, {tilt, 0.5}});
        add(MatrixGenerator::propagation, {{"d", d}});
        add(MatrixGenerator::flatEndMirror);
    }

    void choose(int configuration)
    {
        window->ConfigurationChoice->SetSelection(configuration);
        guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, configuration);
    }

    std::vector<std::string> drawnTexts()
    {
        std::vector<std::string> lines;
        for (const auto& t : Access::beamPlotTexts(*window))
            lines.push_back(text(t.first));
        return lines;
    }

    bool drew(const std::string& line)
    {
        for (const std::string& t : drawnTexts())
            if (t == line)
                return true;
        return false;
    }

    std::string field(wxTextCtrl* control) { return text(control->GetValue()); }

    void expectBeamFields(const BeamAnalysis::Plane& plane, wxTextCtrl* w, wxTextCtrl* r,
                          const char* name)
    {
        SCOPED_TRACE(name);
        if (plane.stable) {
            ASSERT_TRUE(plane.beam());
            EXPECT_EQ(field(w), numbertext::formatFixed(plane.beam()->w));
            EXPECT_EQ(field(r), numbertext::formatFixed(plane.beam()->R));
        } else {
            EXPECT_EQ(field(w), "");
            EXPECT_EQ(field(r), "");
        }
    }
};

}  // namespace

TEST_F(HonestWindow, TheUnstablePlaneIsNamedAndOnlyAStablePlaneShowsABeam)
{
    struct Case {
        const char* what;
        double d;
        const char* tilt;
        bool xStable, yStable;
    };
    // thetax: f_x = 114 mm, f_y = 87.8 mm; thetay the other way round.
    const Case cases[] = {
        {"unstable in y only", 200.0, "thetax", true, false},
        {"unstable in x only", 200.0, "thetay", false, true},
        {"unstable in both", 300.0, "thetax", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (path().getElements() > 0)
            path().removeMatrix(0);
        folded(c.d, c.tilt);
        window->WavelengthText->SetValue("1");
        choose(0);
        const BeamAnalysis a = BeamAnalysis::analyse(path(), 0.001);
        ASSERT_EQ(a.x.stable, c.xStable);
        ASSERT_EQ(a.y.stable, c.yStable);

        std::string line;
        if (!c.xStable && !c.yStable)
            line = "Unstable in x and y: (A + D) / 2 = " + numbertext::formatFixed(a.x.halfTrace)
                   + " and " + numbertext::formatFixed(a.y.halfTrace) + ".";
        else
            line = std::string("Unstable in ") + (c.xStable ? "y" : "x") + ": (A + D) / 2 = "
                   + numbertext::formatFixed(c.xStable ? a.y.halfTrace : a.x.halfTrace) + ".";
        const std::vector<std::string> texts = drawnTexts();
        ASSERT_GE(texts.size(), 2u);
        // The diagnosis first: at the window's first size the lines after
        // the hints were cut off.
        EXPECT_EQ(texts[0], line);
        EXPECT_EQ(texts[1], "The present cavity is not stable.");
        expectBeamFields(a.x, window->InnitialWXText, window->InnitialRXText, "x fields");
        expectBeamFields(a.y, window->InnitialWYText, window->InnitialRYText, "y fields");
    }
}

TEST_F(HonestWindow, AWavelengthChangeUpdatesTheEigenBeamFields)
{
    folded(100.0, "thetax");
    choose(0);
    ASSERT_TRUE(Access::stablePath(*window));
    const std::string before = field(window->InnitialWXText);

    window->WavelengthText->SetValue("1.064");
    const BeamAnalysis a = BeamAnalysis::analyse(path(), 1.064e-3);
    EXPECT_NE(field(window->InnitialWXText), before);
    expectBeamFields(a.x, window->InnitialWXText, window->InnitialRXText, "x at 1.064 um");
    expectBeamFields(a.y, window->InnitialWYText, window->InnitialRYText, "y at 1.064 um");
    EXPECT_EQ(text(window->InnitialWXText->GetToolTipText()), field(window->InnitialWXText))
        << "every result field carries its whole text as tooltip";
    EXPECT_EQ(text(window->textSystemMatrixBX->GetToolTipText()), field(window->textSystemMatrixBX));

    // No valid wavelength, no beam radius to show.
    window->WavelengthText->SetValue("abc");
    EXPECT_EQ(field(window->InnitialWXText), "");
    EXPECT_EQ(field(window->InnitialWYText), "");
}

// Two flat mirrors 100 mm apart: the round trip is a 200 mm propagation,
// A + D = 2 with B != 0, which no Gaussian beam reproduces.
TEST_F(HonestWindow, ARoundTripOnTheEdgeOfStabilityDrawsNoBeamAndSaysWhy)
{
    add(MatrixGenerator::flatEndMirror);
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    add(MatrixGenerator::flatEndMirror);
    choose(0);
    ASSERT_TRUE(Access::stablePath(*window));
    ASSERT_FALSE(Access::degeneratePath(*window));
    EXPECT_TRUE(drew("No Gaussian beam in x: the round trip is on the edge of stability."));
    EXPECT_TRUE(drew("No Gaussian beam in y: the round trip is on the edge of stability."));
    for (wxTextCtrl* f : {window->InnitialWXText, window->InnitialRXText, window->InnitialWYText,
                          window->InnitialRYText})
        EXPECT_EQ(field(f), "") << "no sentinel radius in the fields";

    const wxImage image = Access::BeamPlotBitmap(*window)->ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ASSERT_FALSE(image.GetRed(x, y) != image.GetGreen(x, y)
                         || image.GetGreen(x, y) != image.GetBlue(x, y))
                << "a coloured pixel at " << x << ", " << y << ": a curve was drawn";
}

TEST_F(HonestWindow, AWavelengthThatIsNoPositiveNumberIsCalledInvalid)
{
    folded(100.0, "thetax");
    choose(2);
    for (const char* typed : {"-1", "0", "inf", "nan", "-0.5e-3"}) {
        SCOPED_TRACE(typed);
        window->WavelengthText->SetValue(typed);
        EXPECT_EQ(drawnTexts().front(), "The Wavelength selected is not valid.");
        EXPECT_EQ(Access::beamPlotView(*window).analysis().wavelength, 0.0);
    }
    window->WavelengthText->SetValue("1");
    EXPECT_NE(drawnTexts().front(), "The Wavelength selected is not valid.");
}

// A Value cell counts only when all of its text, spaces trimmed, is a
// number the element can take; otherwise the parameter keeps its value and
// the cell, keeping the typed text, is marked with the reason.
TEST_F(HonestWindow, AValueCellThatIsNoNumberTheKindTakesIsRefusedWithItsReason)
{
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    add(MatrixGenerator::lens, {{"f", 50.0}});
    add(MatrixGenerator::curvedEndMirror, {{"ROC", 200.0}});
    wxGrid* grid = window->elementDataTable;
    struct Case {
        int element;  // row 0 of each: d, f, ROC
        const char* typed;
        const char* reason;  // empty: taken
        double stored;
    };
    const Case cases[] = {
        {0, "55,8", "\"55,8\" is not a number: decimals take a point. The value stays 100.", 100},
        {0, "12abc", "\"12abc\" is not a number. The value stays 100.", 100},
        {0, "abc", "\"abc\" is not a number. The value stays 100.", 100},
        {0, "", "The cell is empty. The value stays 100.", 100},
        {0, "   ", "The cell is empty. The value stays 100.", 100},
        {0, "nan", "d must be a finite number. The value stays 100.", 100},
        {0, "-inf", "d must be a finite number. The value stays 100.", 100},
        {0, "1e400", "\"1e400\" is not a number. The value stays 100.", 100},
        {0, " 60.5 ", "", 60.5},
        {0, "0", "", 0},  // free space of no length divides by nothing
        {1, "0", "f must not be 0: the lens divides by it. The value stays 50.", 50},
        {1, "-0.0", "f must not be 0: the lens divides by it. The value stays 50.", 50},
        {1, "1e-300", "", 1e-300},
        {2, "0", "ROC must not be 0: the mirror divides by it. The value stays 200.", 200},
        {2, "-250", "", -250},
    };
    const wxColour plain = grid->GetDefaultCellBackgroundColour();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.typed + "]");
        listtest::select(*window, c.element);
        listtest::editValueCell(*window, 0, c.typed);
        EXPECT_EQ(*path().getElement(c.element)->getParameter(0), c.stored);
        EXPECT_EQ(text(grid->GetCellValue(0, 1)), c.typed) << "the cell keeps the typed text";
        EXPECT_EQ(text(Access::valueTooltip(*window, 0)), c.reason);
        EXPECT_EQ(grid->GetCellBackgroundColour(0, 1) != plain, *c.reason != '\0');
    }
    listtest::select(*window, 0);
    listtest::editValueCell(*window, 0, "abc");
    listtest::select(*window, 1);
    listtest::select(*window, 0);  // rewritten from the element
    EXPECT_EQ(text(grid->GetCellValue(0, 1)), "0.000000");
    EXPECT_EQ(text(Access::valueTooltip(*window, 0)), "");
    EXPECT_EQ(grid->GetCellBackgroundColour(0, 1), plain);
}

// The toolkit puts the C library into the user's locale: a comma is still
// refused and a point still read.
TEST_F(HonestWindow, AValueCellReadsAPointAndRefusesACommaUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale available";
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    listtest::select(*window, 0);
    listtest::editValueCell(*window, 0, "1,5");
    EXPECT_EQ(*path().getElement(0)->getParameter(0), 100.0);
    EXPECT_NE(text(Access::valueTooltip(*window, 0)), "");
    listtest::editValueCell(*window, 0, "1.5");
    EXPECT_EQ(*path().getElement(0)->getParameter(0), 1.5);
    EXPECT_EQ(text(Access::valueTooltip(*window, 0)), "");
}

TEST_F(HonestWindow, NameAndUnitAreReadOnlyAndTheCursorKeepsToTheValues)
{
    add(MatrixGenerator::curvedMirror);
    listtest::select(*window, 0);
    wxGrid* grid = window->elementDataTable;
    ASSERT_EQ(grid->GetNumberRows(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(grid->IsReadOnly(r, 0));
        EXPECT_FALSE(grid->IsReadOnly(r, 1));
        EXPECT_TRUE(grid->IsReadOnly(r, 2));
    }
    grid->SetGridCursor(0, 1);
    grid->SetGridCursor(0, 2);  // as Tab moves it
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    grid->SetGridCursor(1, 0);  // as Shift+Tab moves it
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    grid->SetGridCursor(2, 0);  // a click on a name
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
}

TEST_F(HonestWindow, RemoveUpAndDownAreEnabledOnlyWhileAnElementIsSelected)
{
    auto buttons = [&] {
        return std::vector<bool>{window->RemoveButton->IsEnabled(), window->UpButton->IsEnabled(),
                                 window->DownButton->IsEnabled()};
    };
    const std::vector<bool> on{true, true, true};
    const std::vector<bool> off{false, false, false};
    EXPECT_EQ(buttons(), off);
    add(MatrixGenerator::lens);
    add(MatrixGenerator::lens);
    EXPECT_EQ(buttons(), off);
    guitest::sendCommand(window->elementList, wxEVT_LISTBOX, wxNOT_FOUND);
    EXPECT_EQ(buttons(), off) << "a selection event without a selection";
    listtest::select(*window, 1);
    EXPECT_EQ(buttons(), on);
    guitest::sendCommand(window->UpButton, wxEVT_BUTTON);
    EXPECT_EQ(window->elementList->GetSelection(), 0);
    EXPECT_EQ(buttons(), on) << "the moved element stays selected";
    guitest::sendCommand(window->RemoveButton, wxEVT_BUTTON);
    EXPECT_EQ(buttons(), off);
}

TEST(ScreenFit, TheWindowKeepsItsSizeWhereItFitsAndShrinksToTheWorkAreaElsewhere)
{
    using screenfit::Size;
    struct Case {
        Size workArea;
        Size expected;
    };
    const Size wanted{1030, 940};
    const Case cases[] = {
        {{1920, 1080}, {1030, 940}},
        {{1030, 940}, {1030, 940}},
        {{1366, 738}, {1030, 738}},  // a 768-pixel screen less its panel
        {{1024, 600}, {1024, 600}},
        {{0, 0}, {1030, 940}},       // no work area known
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenfit::fit(wanted, c.workArea), c.expected)
            << c.workArea.width << " x " << c.workArea.height;
}

// Designs whose results run from the published folded cavity's ordinary
// numbers to a million either way: every result field shows its whole text
// at the window's default size.
TEST_F(HonestWindow, EveryResultFieldShowsItsWholeText)
{
    struct Case {
        const char* what;
        int configuration;
        std::vector<std::pair<MatrixGenerator::type, std::vector<std::pair<std::string, double>>>>
            elements;
    };
    const double degree = 3.14159265358979 / 180.0;
    const Case cases[] = {
        {"folded cavity",
         0,
         {{MatrixGenerator::flatEndMirror, {}},
          {MatrixGenerator::propagation, {{"d", 420.0}}},
          {MatrixGenerator::curvedMirror, {{"f", 25.0}, {"thetax", 10 * degree}}},
          {MatrixGenerator::propagation, {{"d", 56.0}}},
          {MatrixGenerator::curvedMirror, {{"f", 15.0}, {"thetax", 5 * degree}}},
          {MatrixGenerator::flatEndMirror, {}}}},
        {"a million either way, open path",
         2,
         {{MatrixGenerator::propagation, {{"d", 999999.0}}},
          {MatrixGenerator::lens, {{"f", 1.0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (path().getElements() > 0)
            path().removeMatrix(0);
        for (const auto& e : c.elements)
            add(e.first, e.second);
        choose(c.configuration);
        if (c.configuration == 2) {
            window->InnitialWXText->SetValue("-999999.5");
            window->InnitialRXText->SetValue("-1000000");
            window->InnitialWYText->SetValue("0.5");
            window->InnitialRYText->SetValue("-1000000");
        }
        for (wxTextCtrl* f :
             {window->InnitialWXText, window->InnitialRXText, window->InnitialWYText,
              window->InnitialRYText, window->textSystemMatrixAX, window->textSystemMatrixBX,
              window->textSystemMatrixCX, window->textSystemMatrixDX, window->textSystemMatrixAY,
              window->textSystemMatrixBY, window->textSystemMatrixCY, window->textSystemMatrixDY}) {
            const wxString shown = f->GetValue();
            // The toolkit's text entry keeps a padding of some 8 pixels and a
            // border inside its client area on each side.
            EXPECT_LE(f->GetTextExtent(shown).x + 18, f->GetClientSize().x)
                << "\"" << shown << "\" does not fit its field";
            EXPECT_EQ(f->GetToolTipText(), shown);
        }
    }
}
