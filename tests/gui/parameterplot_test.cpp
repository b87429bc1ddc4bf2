// View > Parameter Plot ...: the curves against closed forms of a two-mirror
// cavity and of a thermally loaded cavity's stable zones, read through the
// window's own controls, shading and hover readout; the window following
// the design; bad ranges; and the picture and data on file and clipboard.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "gui/dialogs/ParameterPlotWindow.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/image.h>
#include <wx/spinctrl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;
using Quantity = ParameterPlotComposer::Quantity;

class ParameterPlotTest : public DiagramFixture {
protected:
    ParameterPlotWindow* plot() { return Access::parameterPlotWindow(*window); }

    template <class Control>
    Control* control(int id)
    {
        return dynamic_cast<Control*>(plot()->FindWindow(id));
    }

    void openPlot()
    {
        ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::parameterPlotId));
        ASSERT_NE(plot(), nullptr);
        // Laid out: the plot panel has its size and the picture fills it.
        ASSERT_TRUE(guitest::waitFor([this] {
            const wxSize size = plot()->FindWindow(ParameterPlotWindow::plotId)->GetClientSize();
            return plot()->IsShownOnScreen() && size.x > 100 && plot()->scene().width() == size.x;
        }));
    }

    // Picks an entry of one of the window's choices as a click does.
    void pick(int id, const wxString& text)
    {
        wxChoice* choice = control<wxChoice>(id);
        ASSERT_NE(choice, nullptr);
        const int i = choice->FindString(text, true);
        ASSERT_NE(i, wxNOT_FOUND) << text;
        choice->SetSelection(i);
        guitest::sendCommand(choice, wxEVT_CHOICE, i, text);
    }

    void range(const char* from, const char* to)
    {
        control<wxTextCtrl>(ParameterPlotWindow::fromId)->SetValue(from);
        control<wxTextCtrl>(ParameterPlotWindow::toId)->SetValue(to);
    }

    void mouse(wxEventType type, int x, int y)
    {
        wxWindow* panel = plot()->FindWindow(ParameterPlotWindow::plotId);
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    // The pixel column of a parameter value in the plot.
    int column(double value)
    {
        const ParameterPlotComposer::Axes& a = plot()->axes();
        return a.frame.left
               + static_cast<int>(std::lround((value - a.ranges.zlo) / (a.ranges.zhi - a.ranges.zlo) * a.frame.width));
    }

    // The number after `key` in the readout.
    double readNumber(const std::string& key)
    {
        const std::string text = plot()->readout().ToStdString();
        const std::size_t at = text.find(key);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no \"" << key << "\" in \"" << text << "\"";
            return NAN;
        }
        return std::stod(text.substr(at + key.size()));
    }
};

// M1 flat, d1 = L, M2 of ROC R: g1 = 1, g2 = 1 - L / R. On the flat mirror
// w1^2 = (lambda L / pi) sqrt(g2 / (g1 (1 - g1 g2))) (Kogelnik and Li).
TEST_F(ParameterPlotTest, RadiusAtAnElementFollowsTheClosedFormAndTheDesign)
{
    buildCavity();
    window->WavelengthText->SetValue("1.064");
    refresh();
    openPlot();
    pick(ParameterPlotWindow::parameterId, "M2:ROC");
    range("150", "600");
    pick(ParameterPlotWindow::quantityId, "Beam Radius at Element");
    pick(ParameterPlotWindow::elementId, "M1");
    EXPECT_EQ(plot()->result().value.size(), std::size_t(ParameterPlotWindow::defaultPoints));

    auto expected = [](double l, double roc) {
        const double g2 = 1.0 - l / roc;
        return std::sqrt(1.064e-3 * l / M_PI * std::sqrt(g2 / (1.0 - g2)));
    };
    const plotgeometry::Frame& f = plot()->axes().frame;
    ASSERT_TRUE(plot()->axes().plotted);
    for (double roc : {200.0, 300.0, 550.0}) {
        mouse(wxEVT_MOTION, column(roc), f.top + f.height / 2);
        const double shown = readNumber("M2:ROC = ");
        EXPECT_NEAR(readNumber("w x = "), expected(100.0, shown), 1e-5 * expected(100.0, shown)) << roc;
        EXPECT_NEAR(readNumber("w y = "), expected(100.0, shown), 1e-5 * expected(100.0, shown)) << roc;
        EXPECT_NEAR(shown, roc, 1.0) << "the readout reads the sample under the cursor";
    }
    // Below ROC = L = 100 there is none; leaving the panel clears the line.
    mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    EXPECT_TRUE(plot()->readout().empty());

    // It follows the design: a shorter arm, and the curves change with it.
    *path().getElement(1)->getParameter("d") = 50.0;
    Access::testStability(*window);
    mouse(wxEVT_MOTION, column(300.0), f.top + f.height / 2);
    const double shown = readNumber("M2:ROC = ");
    EXPECT_NEAR(readNumber("w x = "), expected(50.0, shown), 1e-5 * expected(50.0, shown));

    // The Gouy phase: 2 arccos(sqrt(g1 g2)) for this cavity.
    pick(ParameterPlotWindow::quantityId, "Gouy Phase");
    mouse(wxEVT_MOTION, column(400.0), f.top + f.height / 2);
    const double roc = readNumber("M2:ROC = ");
    EXPECT_NEAR(readNumber("Gouy x = "), 2.0 * std::acos(std::sqrt(1.0 - 50.0 / roc)) * 180.0 / M_PI, 1e-4);
}

// A thin thermal lens of power P between flat mirrors at arms a = 100 mm and
// b = 300 mm: stable for P in [0, 1/b] and [1/a, 1/a + 1/b] (1/m), that is
// [0, 10/3] and [10, 40/3] dioptres. The shading must cover exactly those.
TEST_F(ParameterPlotTest, HalfTraceShadesTheStableZonesOfAThermalLens)
{
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "a", {{"d", 100}});
    add(MatrixGenerator::thermalLens, "Rod", {{"Px", 1}, {"Py", 1}});
    add(MatrixGenerator::propagation, "b", {{"d", 300}});
    add(MatrixGenerator::flatEndMirror, "M2");
    refresh();
    openPlot();
    pick(ParameterPlotWindow::parameterId, "Rod:Px");
    range("-2", "16");
    pick(ParameterPlotWindow::quantityId, "Half Trace");

    // Filled rectangles in x only: y keeps its P = 1 all along and is stable.
    std::vector<std::pair<int, int>> zones;
    for (const PlotScene::Item& item : plot()->scene().items())
        if (const auto* r = std::get_if<PlotScene::Rectangle>(&item))
            if (r->filled && r->colour == ParameterPlotComposer::bothStable)
                zones.emplace_back(r->x, r->x + r->width - 1);
    ASSERT_EQ(zones.size(), 2u);
    const double edges[2][2] = {{0.0, 10.0 / 3.0}, {10.0, 40.0 / 3.0}};
    for (int z = 0; z < 2; ++z) {
        EXPECT_NEAR(zones[z].first, column(edges[z][0]), 2) << z;
        EXPECT_NEAR(zones[z].second, column(edges[z][1]), 2) << z;
    }
}

TEST_F(ParameterPlotTest, BadRangesSayWhyAndAnEmptyDesignHasNothingToVary)
{
    openPlot();
    EXPECT_FALSE(plot()->axes().plotted);
    EXPECT_EQ(plot()->scene().texts().front()->text, "The design has no parameter to vary.");

    buildCavity();
    refresh();
    pick(ParameterPlotWindow::parameterId, "d1:d");
    const char* bad[][2] = {{"abc", "100"}, {"100", "100"}, {"1", "inf"}, {"nan", "2"}, {"", "5"}};
    for (const auto& r : bad) {
        range(r[0], r[1]);
        EXPECT_FALSE(plot()->axes().plotted) << r[0] << " .. " << r[1];
        EXPECT_EQ(plot()->scene().texts().front()->text, "From and To must be two different numbers.");
    }
    // A range falling from high to low is a range; two points are a plot.
    range("400", "10");
    control<wxSpinCtrl>(ParameterPlotWindow::pointsId)->SetValue(2);
    guitest::sendCommand(control<wxSpinCtrl>(ParameterPlotWindow::pointsId), wxEVT_SPINCTRL, 2);
    EXPECT_EQ(plot()->result().value, (std::vector<double>{400.0, 10.0}));
    EXPECT_TRUE(plot()->axes().plotted);
}

TEST_F(ParameterPlotTest, SavesAndCopiesThePictureAndTheData)
{
    buildCavity();
    refresh();
    openPlot();
    pick(ParameterPlotWindow::parameterId, "d1:d");
    pick(ParameterPlotWindow::quantityId, "Half Trace");
    TempFolder folder("quon-parameterplot");
    wxString reason;
    const wxString png = folder.file("plot.png");
    ASSERT_TRUE(plot()->saveImage(png, 2, reason)) << reason;
    wxImage image;
    ASSERT_TRUE(image.LoadFile(png, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetWidth(), 2 * plot()->scene().width());
    EXPECT_EQ(image.GetHeight(), 2 * plot()->scene().height());
    const wxString svg = folder.file("plot.svg");
    ASSERT_TRUE(plot()->saveImage(svg, 1, reason)) << reason;
    wxString drawing;
    ASSERT_TRUE(wxFFile(svg).ReadAll(&drawing));
    EXPECT_NE(drawing.find("</svg>"), wxString::npos);

    const wxString tsv = folder.file("plot.tsv");
    ASSERT_TRUE(plot()->saveData(tsv, reason)) << reason;
    wxString data;
    ASSERT_TRUE(wxFFile(tsv).ReadAll(&data));
    EXPECT_TRUE(data.StartsWith("d1:d\t(A + D) / 2 x\t(A + D) / 2 y\n")) << data.Left(60);
    EXPECT_EQ(data.Freq('\n'), static_cast<std::size_t>(ParameterPlotWindow::defaultPoints) + 1);
    EXPECT_FALSE(plot()->saveData(folder.file("missing/plot.tsv"), reason));
    EXPECT_FALSE(reason.empty());

    guitest::sendCommand(control<wxButton>(ParameterPlotWindow::copyId), wxEVT_BUTTON);
    wxClipboardLocker clipboard;
    ASSERT_TRUE(!!clipboard);
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
}

}  // namespace
