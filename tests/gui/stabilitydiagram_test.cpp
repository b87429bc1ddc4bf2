// The stability diagram: axis choices built from the path, generating the
// map, its labels and marks, clicking into it, and requests that name an
// element which is no longer where the map found it.
#include "lib/render/diagramgeometry.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/stability.h"
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char* const notEnoughParameters[] = {
    "Not enough parameters.",
    "Make sure there are at least 2",
    "element parameters in your cavity.",
    "Then select the desired axes for the plot from the choice below.",
};
const char* const outdatedNote = "The stability diagram may be outdated since parameters have changed.";

class StabilityDiagram : public DiagramFixture {
protected:
    Stability* map() { return MainWindowTestAccess::StabilityDiagram(*window); }
    double& d() { return *path().getElement(1)->getParameter(0); }
    double& roc() { return *path().getElement(2)->getParameter(0); }

    const diagram::Layout& frame()
    {
        const std::optional<diagram::Layout>& l =
            MainWindowTestAccess::stabilityView(*window).plotLayout();
        EXPECT_TRUE(l.has_value()) << "no map on the panel";
        static const diagram::Layout none{};
        return l ? *l : none;
    }
    // The top left corner of the frame: the lower ends of both sweeps.
    wxPoint frameCorner() { return wxPoint(frame().x0 - 1, frame().y0 - 1); }

    void mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(window->stabilityDiagramPanel);
        window->stabilityDiagramPanel->GetEventHandler()->ProcessEvent(event);
    }
    std::string readout() { return MainWindowTestAccess::stabilityView(*window).readoutText(); }

    // The cavity with d1 -> d on x and M2 -> ROC on y, generated.
    void generateCavityMap()
    {
        buildCavity();
        refresh();
        ASSERT_TRUE(pickX("d1 -> d"));
        ASSERT_TRUE(pickY("M2 -> ROC"));
        pressGenerate();
        ASSERT_NE(map(), nullptr);
    }
};

TEST_F(StabilityDiagram, OneParameterIsOfferedOnceAndNoDiagramCanBeMade)
{
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "d1", {{"d", 100}});
    add(MatrixGenerator::flatEndMirror, "M2");
    refresh();
    EXPECT_THAT(items(window->StabilityXChoice), ElementsAre("d1 -> d"));
    EXPECT_THAT(items(window->StabilityYChoice), ElementsAre("d1 -> d"));

    ASSERT_TRUE(pickX("d1 -> d"));
    EXPECT_THAT(items(window->StabilityYChoice), IsEmpty());
    EXPECT_EQ(window->StabilityXChoice->GetStringSelection(), "d1 -> d");

    pressGenerate();
    EXPECT_EQ(map(), nullptr);
    EXPECT_FALSE(MainWindowTestAccess::stabilityDiagramOutdated(*window));
    MainWindowTestAccess::reDrawStabilityDiagram(*window);
    EXPECT_THAT(diagramTexts(), ElementsAre(notEnoughParameters[0], notEnoughParameters[1],
                                            notEnoughParameters[2], notEnoughParameters[3]));
}

TEST_F(StabilityDiagram, SelectionsSurviveARebuildAndExcludeEachOther)
{
    buildCavity();
    add(MatrixGenerator::lens, "L1", {{"f", 50}});
    refresh();
    const std::vector<std::string> all = {"d1 -> d", "M2 -> ROC", "L1 -> f"};
    EXPECT_EQ(items(window->StabilityXChoice), all);
    EXPECT_EQ(items(window->StabilityYChoice), all);

    ASSERT_TRUE(pickY("M2 -> ROC"));
    EXPECT_THAT(items(window->StabilityXChoice), ElementsAre("d1 -> d", "L1 -> f"));
    EXPECT_EQ(items(window->StabilityYChoice), all);

    ASSERT_TRUE(pickX("L1 -> f"));
    EXPECT_THAT(items(window->StabilityXChoice), ElementsAre("d1 -> d", "L1 -> f"));
    EXPECT_THAT(items(window->StabilityYChoice), ElementsAre("d1 -> d", "M2 -> ROC"));
    EXPECT_EQ(window->StabilityXChoice->GetStringSelection(), "L1 -> f");
    EXPECT_EQ(window->StabilityYChoice->GetStringSelection(), "M2 -> ROC");

    // Another rebuild, from the refresh chain, keeps both.
    refresh();
    EXPECT_EQ(window->StabilityXChoice->GetStringSelection(), "L1 -> f");
    EXPECT_EQ(window->StabilityYChoice->GetStringSelection(), "M2 -> ROC");
    MainWindowTestAccess::reDrawStabilityDiagram(*window);
    EXPECT_THAT(diagramTexts(), ElementsAre("Click on 'Generate Stability Diagram' to generate",
                                            "a stability diagram"));
}

TEST_F(StabilityDiagram, GeneratingNeedsBothAxes)
{
    buildCavity();
    refresh();
    ASSERT_TRUE(pickX("d1 -> d"));
    pressGenerate();
    EXPECT_EQ(map(), nullptr);

    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    ASSERT_NE(map(), nullptr);
    EXPECT_FALSE(MainWindowTestAccess::stabilityDiagramOutdated(*window));
    EXPECT_EQ(MainWindowTestAccess::stabilityXChoice(*window), MainWindow::stabilityAxis(1, 0));
    EXPECT_EQ(MainWindowTestAccess::stabilityYChoice(*window), MainWindow::stabilityAxis(2, 0));
    EXPECT_EQ(d(), 100) << "the sweep runs on a copy of the path";
    EXPECT_EQ(roc(), 200);
    // g1 = 1, g2 = 1 - d / ROC: stable for 0 < d < ROC.
    EXPECT_TRUE(map()->getResult(0.5, 0.5));
}

TEST_F(StabilityDiagram, LabelsShowTheSweptRangesAndTheAxisNames)
{
    generateCavityMap();
    // Default ranges of 10: d from 95 to 105 mm, ROC from 195 to 205 mm,
    // which two digits would print alike.
    EXPECT_THAT(diagramTexts(), ElementsAre("95 mm", "d1 -> d", "195 mm", "1E+02 mm",
                                            "205 mm", "M2 -> ROC"));
    const wxPoint xLow = diagramTextAt("95 mm");
    EXPECT_EQ(diagramTextAt("195 mm"), wxPoint(3, 3));
    EXPECT_EQ(diagramTextAt("d1 -> d"), wxPoint(xLow.x + 200, xLow.y));
    EXPECT_EQ(diagramTextAt("M2 -> ROC"), wxPoint(3, 253));
    const wxSize panel = window->stabilityDiagramPanel->GetClientSize();
    EXPECT_LT(xLow.y, panel.y);
    EXPECT_GT(xLow.y, panel.y / 2);
}

// Each label carries the unit of the swept parameter, and as many digits as
// the two ends need to differ. The range control holds the full sweep width
// in that unit, in whole units.
TEST_F(StabilityDiagram, LabelsTellTheEndsApartInTheParametersUnit)
{
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "d1", {{"d", 420}});
    add(MatrixGenerator::curvedMirror, "M3", {{"f", 500}, {"thetax", 0.25}});
    add(MatrixGenerator::flatInterface, "I1", {{"nOut", 1.5}});
    add(MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 1000}});
    refresh();
    ASSERT_TRUE(pickY("M2 -> ROC"));
    window->StabilityYRange->SetValue(100);

    struct Case {
        const char* axis;
        int range;
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        {"d1 -> d", 10, "415 mm", "425 mm"},
        {"d1 -> d", 0, "4.2E+02 mm", "4.2E+02 mm"},
        {"M3 -> thetax", 1, "-0.25 rad", "0.75 rad"},
        {"I1 -> nOut", 1, "1", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        window->StabilityXRange->SetValue(c.range);
        ASSERT_TRUE(pickX(c.axis));
        pressGenerate();
        ASSERT_NE(map(), nullptr);
        EXPECT_THAT(diagramTexts(), ElementsAre(c.low, c.axis, "9.5E+02 mm", c.high,
                                                "1E+03 mm", "M2 -> ROC"));
    }
}

// The red pixels must be where the cavity is stable at the values the axis
// labels put under them: the frame lines are the sweep's ends.
TEST_F(StabilityDiagram, RedPixelsAreWhereTheValuesUnderThemAreStable)
{
    buildCavity();
    roc() = 120;
    refresh();
    // d from 50 to 150 against ROC from 70 to 170: g1 = 1, g2 = 1 - d / ROC,
    // stable where 0 < d < ROC.
    window->StabilityXRange->SetValue(100);
    window->StabilityYRange->SetValue(100);
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    ASSERT_NE(map(), nullptr);
    wxBitmap* bitmap = MainWindowTestAccess::StabilityDiagramBitmap(*window);
    ASSERT_NE(bitmap, nullptr);
    const wxImage image = bitmap->ConvertToImage();
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    EXPECT_EQ(wxSize(W, H), window->stabilityDiagramPanel->GetClientSize());

    // The frame as the labels place it: the x labels stand under it, the
    // low one starting at its left line.
    const wxPoint xLow = diagramTextAt("50 mm");
    ASSERT_NE(xLow, wxPoint(-1, -1));
    const int left = xLow.x - 1, top = 5, right = W - 12, bottom = xLow.y - 3;
    const double cell = 100.0 / 300;  // one grid step of either sweep
    int red = 0, wrong = 0, inside = 0;
    for (int j = 0; j < H; ++j) {
        for (int i = 0; i < W; ++i) {
            const bool isRed = image.GetRed(i, j) == 255 && image.GetGreen(i, j) == 0
                               && image.GetBlue(i, j) == 0;
            red += isRed;
            if (!(i > left && i < right && j > top && j < bottom)) {
                wrong += isRed;
                continue;
            }
            ++inside;
            const double d = 50 + 100.0 * (i - left) / (right - left);
            const double R = 70 + 100.0 * (j - top) / (bottom - top);
            // Pixels within a grid step of the edge may show either side.
            if (std::fabs(d - R) > 2 * cell)
                wrong += isRed != (d < R);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(red, 1000);
    EXPECT_LT(red, inside - 1000) << "part of the map is unstable";
    // The frame is dark, one pixel outside the plot area.
    EXPECT_LT(image.GetRed(left, top + 10), 64);
    EXPECT_LT(image.GetRed(right, bottom - 10), 64);
    EXPECT_LT(image.GetRed(left + 10, bottom), 64);
}

// A click sets the values the labels put under the pointer: the labelled
// ends at the frame's lines, the map's centre at the frame's centre.
TEST_F(StabilityDiagram, ClicksAtTheFramesEndsAndCentreSetTheLabelledValues)
{
    buildCavity();
    refresh();
    // d = 100 mm swept over 20 mm, ROC = 200 mm over 100 mm.
    window->StabilityXRange->SetValue(20);
    window->StabilityYRange->SetValue(100);
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    ASSERT_NE(map(), nullptr);
    ASSERT_THAT(diagramTexts(), ElementsAre("90 mm", "d1 -> d", "1.5E+02 mm", "1.1E+02 mm",
                                            "2.5E+02 mm", "M2 -> ROC"));
    selectElement(1);
    ASSERT_THAT(tableValues(), ElementsAre("100.000000"));

    auto labelled = [this](const char* label) {
        std::istringstream in(label);
        in.imbue(std::locale::classic());
        double value = NAN;
        in >> value;
        EXPECT_TRUE(diagramShows(label)) << label;
        return value;
    };
    const diagram::Layout l = frame();
    const int left = l.x0 - 1, right = l.x1, top = l.y0 - 1, bottom = l.y1;
    const struct {
        const char* where;
        wxPoint at;
        double d;
        double roc;
    } cases[] = {
        {"top left corner", {left, top}, labelled("90 mm"), labelled("1.5E+02 mm")},
        {"bottom right corner", {right, bottom}, labelled("1.1E+02 mm"), labelled("2.5E+02 mm")},
        {"top right corner", {right, top}, 110, 150},
        {"centre", {(left + right) / 2, (top + bottom) / 2}, 100, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Within a grid step of the sweep, or half a pixel where the
        // centre falls between two.
        const double dTolerance = 20.0 / 300 + 0.5 * 20 / (right - left);
        const double rocTolerance = 100.0 / 300 + 0.5 * 100 / (bottom - top);
        click(c.at.x, c.at.y);
        EXPECT_NEAR(d(), c.d, dTolerance);
        EXPECT_NEAR(roc(), c.roc, rocTolerance);
        EXPECT_NEAR(std::strtod(tableValues().at(0).c_str(), nullptr), d(), 1e-6);
    }
    EXPECT_EQ(window->textSystemMatrixBX->GetValue().empty(), false);
    EXPECT_TRUE(MainWindowTestAccess::stabilityDiagramOutdated(*window));
    EXPECT_TRUE(diagramShows(outdatedNote));
    EXPECT_TRUE(diagramShows("Click on 'Generate Stability Diagram' to update."));
    ASSERT_NE(map(), nullptr) << "the map stays, marked outdated";

    // Outside the frame, on the labels, nothing is under the pointer.
    const double before = d();
    click(l.xLowLabel.x + 2, l.xLowLabel.y + 2);
    click(0, 0);
    EXPECT_EQ(d(), before);
}

// Hovering over the map reads the values and the mark under the pointer;
// outside the frame and after the mouse left there is no readout and the
// picture is as before.
TEST_F(StabilityDiagram, HoverReadsTheValuesAndStabilityUnderThePointer)
{
    buildCavity();
    roc() = 120;
    refresh();
    // d from 50 to 150 against ROC from 70 to 170, stable where d < ROC.
    window->StabilityXRange->SetValue(100);
    window->StabilityYRange->SetValue(100);
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    ASSERT_NE(map(), nullptr);
    const wxImage before = MainWindowTestAccess::StabilityDiagramBitmap(*window)->ConvertToImage();
    const diagram::Layout l = frame();
    const int left = l.x0 - 1, right = l.x1, top = l.y0 - 1, bottom = l.y1;

    const struct {
        const char* where;
        double fx, fy;  // fractions of the two sweeps
        const char* verdict;
    } cases[] = {
        {"d 60, ROC 160", 0.1, 0.9, "   stable"},
        {"d 140, ROC 80", 0.9, 0.1, "   unstable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const int x = left + static_cast<int>(std::lround(c.fx * (right - left)));
        const int y = top + static_cast<int>(std::lround(c.fy * (bottom - top)));
        mouse(wxEVT_MOTION, x, y);
        const std::string text = readout();
        double dShown = NAN, rocShown = NAN;
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        std::string word;
        in >> word >> word >> word >> word >> dShown >> word >> word >> word >> word >> word
            >> rocShown;
        const double dThere = 50 + 100.0 * (x - left) / (right - left);
        const double rocThere = 70 + 100.0 * (y - top) / (bottom - top);
        EXPECT_EQ(text.rfind("d1 -> d = ", 0), 0u) << text;
        EXPECT_NE(text.find(" mm   M2 -> ROC = "), std::string::npos) << text;
        EXPECT_NEAR(dShown, dThere, 0.1) << text;
        EXPECT_NEAR(rocShown, rocThere, 0.1) << text;
        EXPECT_EQ(text.substr(text.size() - std::string(c.verdict).size()), c.verdict) << text;
    }
    mouse(wxEVT_MOTION, 1, 1);
    EXPECT_EQ(readout(), "");
    mouse(wxEVT_MOTION, (left + right) / 2, (top + bottom) / 2);
    EXPECT_NE(readout(), "");
    mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    EXPECT_EQ(readout(), "");
    guitest::processPending();
    const wxImage after = MainWindowTestAccess::StabilityDiagramBitmap(*window)->ConvertToImage();
    EXPECT_EQ(0, std::memcmp(before.GetData(), after.GetData(),
                             static_cast<std::size_t>(before.GetWidth()) * before.GetHeight() * 3))
        << "hovering changed the cached picture";
}

// The up and down keys in a range field step along 1, 2, 5 of each decade,
// so that a width in radians and one in millimetres both find sensible
// neighbours.
TEST_F(StabilityDiagram, RangeKeysStepAlongOneTwoFive)
{
    SweepWidthCtrl* range = window->StabilityXRange;
    auto press = [range](int key) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(range->textField());
        range->textField()->GetEventHandler()->ProcessEvent(event);
        return range->GetValue();
    };
    const struct {
        double from;
        int key;
        double to;
    } cases[] = {
        {0.3, WXK_UP, 0.5}, {0.3, WXK_DOWN, 0.2}, {0.05, WXK_DOWN, 0.02}, {0.5, WXK_UP, 1},
        {10, WXK_UP, 20}, {10, WXK_DOWN, 5}, {20, WXK_UP, 50}, {50, WXK_UP, 100},
        {0, WXK_UP, 1}, {0, WXK_DOWN, 0}, {1e-9, WXK_DOWN, 0}, {7, WXK_DOWN, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.key == WXK_UP ? " up" : " down"));
        range->SetValue(c.from);
        EXPECT_EQ(press(c.key), c.to);
        EXPECT_EQ(range->textField()->GetValue(),
                  wxString::FromUTF8(numbertext::formatShortest(c.to).c_str()));
    }
}

TEST_F(StabilityDiagram, AnyChangeMarksTheDiagramOutdated)
{
    generateCavityMap();
    EXPECT_FALSE(diagramShows(outdatedNote));
    window->WavelengthText->SetValue("1.064");
    EXPECT_TRUE(diagramShows(outdatedNote));
    EXPECT_NE(map(), nullptr);

    // Choosing an axis discards the map instead.
    ASSERT_TRUE(pickX("d1 -> d"));
    EXPECT_EQ(map(), nullptr);
}

// The map is computed off the UI thread, from the design as it was when
// Generate was pressed. Until it is shown, the window goes on: a change of the
// design leaves the map outdated when it comes, a change that drops the map
// (an axis chosen) drops the one coming too, an undo keeps it as it keeps a
// shown map, its axes follow their elements through a rename and a move as a
// shown map's do, and a second press supersedes the first. Nothing is shown
// before the event loop runs again, so each case is decided before the map
// can arrive.
TEST_F(StabilityDiagram, AMapStillBeingComputedFollowsWhatHappensMeanwhile)
{
    buildCavity();
    refresh();
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    CountingMainWindow& w = *window;
    using Axis = MainWindow::stabilityAxis;
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool shown;
        bool outdated;
        double xLow;  // the lower end of the d sweep: 100 - width / 2
        Axis x, y;    // where the map's axes are once it is shown
        const char* xLabel;
    };
    const Case cases[] = {
        {"nothing", [] {}, true, false, 95, Axis(1, 0), Axis(2, 0), "d1 -> d"},
        {"the wavelength typed", [&] { w.WavelengthText->SetValue("1.064"); }, true, true, 95,
         Axis(1, 0), Axis(2, 0), "d1 -> d"},
        {"the x axis chosen again", [&] { ASSERT_TRUE(pickX("d1 -> d")); }, false, false, 0, Axis(),
         Axis(), ""},
        {"a wavelength typed and undone",
         [&] {
             w.WavelengthText->SetValue("1.064");
             ASSERT_TRUE(guitest::chooseMenuItem(&w, MainWindow::undoId));
             ASSERT_EQ(listtest::text(w.WavelengthText->GetValue()), "1");
         },
         true, true, 95, Axis(1, 0), Axis(2, 0), "d1 -> d"},
        {"a second press over a wider range",
         [&] {
             w.StabilityXRange->SetValue(20);
             guitest::sendCommand(w.generateStabilityButton, wxEVT_BUTTON);
         },
         true, false, 90, Axis(1, 0), Axis(2, 0), "d1 -> d"},
        {"the x axis's element renamed",
         [&] {
             selectElement(1);
             wxTEST_DIALOG(guitest::sendCommand(w.elementList, wxEVT_LISTBOX_DCLICK, 1),
                           wxExpectModal<wxTextEntryDialog>("Gap"));
         },
         true, true, 95, Axis(1, 0), Axis(2, 0), "Gap -> d"},
        {"the y axis's element moved in front of the x axis's",
         [&] {
             selectElement(2);
             guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
         },
         true, true, 95, Axis(2, 0), Axis(1, 0), "Gap -> d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.WavelengthText->SetValue("1");
        w.StabilityXRange->SetValue(10);
        guitest::sendCommand(w.generateStabilityButton, wxEVT_BUTTON);
        ASSERT_TRUE(MainWindowTestAccess::computingMap(w));
        if (map()) {
            EXPECT_TRUE(MainWindowTestAccess::stabilityDiagramOutdated(w))
                << "until the new map comes, the one on show is the outdated one";
        }
        c.meanwhile();
        ASSERT_TRUE(waitForMap());
        if (!c.shown) {
            EXPECT_EQ(map(), nullptr);
            continue;
        }
        ASSERT_NE(map(), nullptr);
        EXPECT_EQ(map()->getXValue(0), c.xLow);
        EXPECT_EQ(MainWindowTestAccess::stabilityDiagramOutdated(w), c.outdated);
        EXPECT_EQ(diagramShows(outdatedNote), c.outdated);
        EXPECT_EQ(MainWindowTestAccess::stabilityXChoice(w), c.x);
        EXPECT_EQ(MainWindowTestAccess::stabilityYChoice(w), c.y);
        EXPECT_TRUE(diagramShows(c.xLabel));
        EXPECT_EQ(*path().getElement(static_cast<unsigned int>(c.x.elementId))->getParameter(0), 100)
            << "the sweep runs on a copy of the path";
    }
}

// A map still running when it is superseded is cancelled, unless an undo
// will bring it back: a grid large enough (4000 x 4000) to be still running
// after an edit undone, and after its axis is chosen again.
TEST_F(StabilityDiagram, ALargeMapComingIsKeptByAnUndoAndCancelledWhenDropped)
{
    generateCavityMap();
    CountingMainWindow& w = *window;
    MainWindowTestAccess::mapPoints(w) = 4000;
    guitest::sendCommand(w.generateStabilityButton, wxEVT_BUTTON);
    ASSERT_TRUE(MainWindowTestAccess::computingMap(w));
    w.WavelengthText->SetValue("1.064");
    ASSERT_TRUE(guitest::chooseMenuItem(&w, MainWindow::undoId));
    ASSERT_TRUE(waitForMap());
    ASSERT_NE(map(), nullptr) << "the undo kept the map coming";
    EXPECT_EQ(MainWindowTestAccess::stabilityGridPoints(w), 4000);

    guitest::sendCommand(w.generateStabilityButton, wxEVT_BUTTON);
    ASSERT_TRUE(MainWindowTestAccess::computingMap(w));
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(waitForMap());
    EXPECT_EQ(map(), nullptr);
}

// Closing the window while a map is computed waits for the worker and drops
// its map: a grid large enough to be still running when the window goes.
TEST_F(StabilityDiagram, TheWindowCanGoWhileAMapIsComputed)
{
    generateCavityMap();
    MainWindowTestAccess::mapPoints(*window) = 2000;
    guitest::sendCommand(window->generateStabilityButton, wxEVT_BUTTON);
    ASSERT_TRUE(MainWindowTestAccess::computingMap(*window));
    delete window.get();
    EXPECT_FALSE(window);
}

TEST_F(StabilityDiagram, ClickAfterTheChosenElementWasRemovedChangesNothing)
{
    generateCavityMap();
    selectElement(2);
    guitest::sendCommand(window->RemoveButton, wxEVT_BUTTON);
    ASSERT_EQ(path().getElements(), 2);
    ASSERT_NE(map(), nullptr);
    selectElement(1);
    const std::vector<std::string> table = tableValues();

    click(frameCorner().x, frameCorner().y);
    EXPECT_EQ(d(), 100);
    EXPECT_EQ(tableValues(), table);
    EXPECT_EQ(window->calls("windowClicked"), 1);
}

// Inserting an element in front shifts every position. The axes follow
// their elements, so the map still names the parameters it was made for:
// a click sets them and leaves the new element alone.
TEST_F(StabilityDiagram, AxesFollowTheirElementsThroughAnInsertInFront)
{
    generateCavityMap();
    MatrixGenerator* lens = ElementCatalogue::create(MatrixGenerator::lens).release();
    lens->setName("L0");
    *lens->getParameter(0) = 50.0;
    path().insertMatrix(lens, 0);
    MainWindowTestAccess::populateStabilityChoice(*window);
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(window->StabilityXChoice->GetStringSelection(), "d1 -> d");
    EXPECT_EQ(window->StabilityYChoice->GetStringSelection(), "M2 -> ROC");

    // Top-left of the frame: the low ends of d and of ROC (low y on top).
    click(frameCorner().x, frameCorner().y);
    EXPECT_EQ(*lens->getParameter(0), 50.0);
    EXPECT_NEAR(*path().getElement(2)->getParameter(0), 95.0, 0.2);
    EXPECT_NEAR(*path().getElement(3)->getParameter(0), 195.0, 0.2);
}

// A user saw "Gap 2 -> d" turn into "Crystal -> Index" after adding a lens
// in front of it, and into "Lens1 -> f" after moving that lens. A chosen
// axis now follows its element through inserts, moves and renames; when
// the element goes, the axis is cleared and says why.
TEST_F(StabilityDiagram, ChosenAxesFollowTheirElementsAndAreClearedWithANoteWhenItGoes)
{
    buildCavity();
    add(MatrixGenerator::lens, "L1", {{"f", 50}});
    refresh();
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("L1 -> f"));
    CountingMainWindow& w = *window;
    auto axes = [&] {
        return std::make_pair(listtest::text(w.StabilityXChoice->GetStringSelection()),
                              listtest::text(w.StabilityYChoice->GetStringSelection()));
    };

    listtest::addElement(w, MatrixGenerator::lens, listtest::atBeginning);  // Lens1 in front
    EXPECT_EQ(axes(), std::make_pair(std::string("d1 -> d"), std::string("L1 -> f")));

    selectElement(4);  // L1, now last: up past M2
    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
    ASSERT_EQ(path().getElement(3)->getName(), "L1");
    EXPECT_EQ(axes(), std::make_pair(std::string("d1 -> d"), std::string("L1 -> f")));

    selectElement(2);  // d1
    wxTEST_DIALOG(guitest::sendCommand(w.elementList, wxEVT_LISTBOX_DCLICK, 2),
                  wxExpectModal<wxTextEntryDialog>("Gap"));
    EXPECT_EQ(axes(), std::make_pair(std::string("Gap -> d"), std::string("L1 -> f")));
    EXPECT_EQ(MainWindowTestAccess::stabilityView(w).axisNoteText(), "");

    selectElement(3);  // L1
    guitest::sendCommand(w.RemoveButton, wxEVT_BUTTON);
    EXPECT_EQ(axes(), std::make_pair(std::string("Gap -> d"), std::string()));
    const std::string note = "The y axis was cleared: its element \"L1\" was removed.";
    EXPECT_EQ(MainWindowTestAccess::stabilityView(w).axisNoteText(), note);
    EXPECT_EQ(listtest::text(w.StabilityYChoice->GetToolTipText()), note);

    // Undone, the element and its axis come back, and the note goes.
    wxCommandEvent undo(wxEVT_MENU, MainWindow::undoId);
    w.GetEventHandler()->ProcessEvent(undo);
    EXPECT_EQ(axes(), std::make_pair(std::string("Gap -> d"), std::string("L1 -> f")));
    EXPECT_EQ(MainWindowTestAccess::stabilityView(w).axisNoteText(), "");
}

TEST_F(StabilityDiagram, ListsFollowAddedAndMovedElements)
{
    buildCavity();
    refresh();
    ASSERT_THAT(items(window->StabilityXChoice), ElementsAre("d1 -> d", "M2 -> ROC"));

    add(MatrixGenerator::lens, "L1", {{"f", 50}});
    window->WavelengthText->SetValue("1");  // any change ends in a redraw
    EXPECT_THAT(items(window->StabilityXChoice), ElementsAre("d1 -> d", "M2 -> ROC", "L1 -> f"));

    path().moveElementUp(3);
    window->WavelengthText->SetValue("1");
    EXPECT_THAT(items(window->StabilityYChoice), ElementsAre("d1 -> d", "L1 -> f", "M2 -> ROC"));
}

// The toolkit puts the C library into the user's locale; labels and the
// table must keep their decimal point under a German one.
TEST_F(StabilityDiagram, LabelsAndClickedValuesKeepTheDecimalPointUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale available";
    buildCavity();
    d() = 10;
    refresh();
    window->StabilityXRange->SetValue(5);
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    EXPECT_TRUE(diagramShows("7.5 mm"));
    selectElement(1);
    click(frameCorner().x, frameCorner().y);
    EXPECT_EQ(d(), 7.5);
    EXPECT_THAT(tableValues(), ElementsAre("7.500000"));
}

}  // namespace
