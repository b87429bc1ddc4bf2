// The View menu's overlays: off by default, drawn when chosen, remembered by
// the next window, and gone again when switched off.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/app/MainWindow.h"
#include "lib/analysis/stability.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

class Overlays : public DiagramFixture {
protected:
    void TearDown() override
    {
        // The options outlive the window: leave none switched on for the
        // suites that compare pictures.
        if (window) {
            choose(MainWindow::viewLegendId, false);
            choose(MainWindow::viewCurrentValuesId, false);
            choose(MainWindow::viewAxesWithTicksId, false);
        }
        DiagramFixture::TearDown();
    }

    bool legendDrawn()
    {
        int names = 0;
        for (const auto& t : Access::beamPlotTexts(*window))
            names += t.first == "x" || t.first == "y";
        return names == 2;
    }

    // Black pixels of a cross centred on (x, y) in the diagram's picture.
    bool crossAt(int x, int y)
    {
        const wxImage image = Access::StabilityDiagramBitmap(*window)->ConvertToImage();
        for (int d : {-3, 3}) {
            for (wxPoint p : {wxPoint(x + d, y), wxPoint(x, y + d)}) {
                if (image.GetRed(p.x, p.y) != 0 || image.GetGreen(p.x, p.y) != 0
                    || image.GetBlue(p.x, p.y) != 0)
                    return false;
            }
        }
        return true;
    }

    void recreateWindow()
    {
        guitest::destroyAndWait(window);
        SetUp();
    }
};

}  // namespace

TEST_F(Overlays, TheLegendIsOffByDefaultDrawnWhenChosenAndRemembered)
{
    buildCavity();
    refresh();
    ASSERT_FALSE(window->GetMenuBar()->IsChecked(MainWindow::viewLegendId));
    EXPECT_FALSE(legendDrawn()) << "the plain picture has no legend";

    choose(MainWindow::viewLegendId, true);
    EXPECT_TRUE(legendDrawn());
    bool stored = false;
    EXPECT_TRUE(wxConfigBase::Get()->Read("/View/ShowLegend", &stored) && stored);

    recreateWindow();
    buildCavity();
    refresh();
    EXPECT_TRUE(window->GetMenuBar()->IsChecked(MainWindow::viewLegendId)) << "remembered";
    EXPECT_TRUE(legendDrawn());

    choose(MainWindow::viewLegendId, false);
    EXPECT_FALSE(legendDrawn());
}

// Axes with ticks: the beam plot drawn as the figure for print, its labels
// in the margins the plain picture leaves white; remembered; and the plain
// picture back, pixel for pixel, when switched off.
TEST_F(Overlays, AxesWithTicksAreOffByDefaultDrawnWhenChosenAndRemembered)
{
    buildCavity();
    refresh();
    ASSERT_FALSE(window->GetMenuBar()->IsChecked(MainWindow::viewAxesWithTicksId));
    const wxImage plain = Access::BeamPlotBitmap(*window)->ConvertToImage();
    ASSERT_TRUE(Access::beamPlotView(*window).axes().plotted);

    choose(MainWindow::viewAxesWithTicksId, true);
    const wxImage ticks = Access::BeamPlotBitmap(*window)->ConvertToImage();
    ASSERT_EQ(ticks.GetSize(), plain.GetSize());
    EXPECT_NE(std::memcmp(ticks.GetData(), plain.GetData(), static_cast<std::size_t>(plain.GetWidth()) * plain.GetHeight() * 3), 0);
    bool stored = false;
    EXPECT_TRUE(wxConfigBase::Get()->Read("/View/AxesWithTicks", &stored) && stored);
    EXPECT_FALSE(Access::beamPlotView(*window).axes().plotted) << "no readout through another frame";

    recreateWindow();
    buildCavity();
    refresh();
    EXPECT_TRUE(window->GetMenuBar()->IsChecked(MainWindow::viewAxesWithTicksId)) << "remembered";

    choose(MainWindow::viewAxesWithTicksId, false);
    const wxImage again = Access::BeamPlotBitmap(*window)->ConvertToImage();
    ASSERT_EQ(again.GetSize(), plain.GetSize());
    EXPECT_EQ(std::memcmp(again.GetData(), plain.GetData(), static_cast<std::size_t>(plain.GetWidth()) * plain.GetHeight() * 3), 0);
    EXPECT_TRUE(Access::beamPlotView(*window).axes().plotted);
}

TEST_F(Overlays, TheCurrentValuesAreMarkedWhereTheyLieInsideTheMap)
{
    buildCavity();
    refresh();
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    ASSERT_NE(Access::StabilityDiagram(*window), nullptr);
    const wxSize panel = window->stabilityDiagramPanel->GetClientSize();
    // Generated around the current values: they stand in the middle of the
    // frame, whose lines are the sweep's ends. Where the middle falls
    // between two pixels either may hold the cross.
    const std::optional<diagram::Layout> frame = Access::stabilityView(*window).plotLayout();
    ASSERT_TRUE(frame.has_value());
    const int cx = (frame->x0 - 1 + frame->x1) / 2;
    const int cy = (frame->y0 - 1 + frame->y1) / 2;
    auto crossInMiddle = [&] {
        for (int dx : {0, 1})
            for (int dy : {0, 1})
                if (crossAt(cx + dx, cy + dy))
                    return true;
        return false;
    };
    EXPECT_FALSE(crossInMiddle()) << "no cross unless asked for";

    choose(MainWindow::viewCurrentValuesId, true);
    EXPECT_TRUE(crossInMiddle());

    // Moved out of the swept range (100 mm +- 5 mm): no cross anywhere.
    *path().getElement(1)->getParameter("d") = 120.0;
    Access::testStability(*window);  // an edit: the map stays, marked outdated
    ASSERT_NE(Access::StabilityDiagram(*window), nullptr);
    EXPECT_FALSE(crossInMiddle());
    bool anyCross = false;
    for (int x = 5; x < panel.x - 5 && !anyCross; x += 1)
        anyCross = crossAt(x, cy);
    EXPECT_FALSE(anyCross);
}
