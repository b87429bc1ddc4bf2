// The result panels and the element editor as views of the window: each
// panel paints its own picture, the beam plot is fully described by its
// scene, and removing the element being edited leaves nothing pointing at it.
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/views/BeamPlotView.h"
#include "gui/views/SceneRenderer.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

class Views : public MainWindowFixture {
protected:
    BeamPath& path() { return *Access::Path(*window); }

    void add(MatrixGenerator::type kind, std::vector<std::pair<std::string, double>> parameters = {})
    {
        MatrixGenerator* e = ElementCatalogue::create(kind).release();
        e->setName(path().generateUniqueName(e->getTypeString()));
        for (const auto& p : parameters)
            *e->getParameter(p.first) = p.second;
        path() << e;
        Access::refreshElementList(*window);
    }

    void stableCavity()
    {
        add(MatrixGenerator::flatEndMirror);
        add(MatrixGenerator::propagation, {{"d", 100.0}});
        add(MatrixGenerator::curvedEndMirror, {{"ROC", 400.0}});
        Access::testStability(*window);
    }

    static bool samePixels(const wxBitmap& a, const wxBitmap& b)
    {
        const wxImage ia = a.ConvertToImage();
        const wxImage ib = b.ConvertToImage();
        if (ia.GetSize() != ib.GetSize())
            return false;
        const std::size_t bytes = static_cast<std::size_t>(ia.GetWidth()) * ia.GetHeight() * 3;
        return std::equal(ia.GetData(), ia.GetData() + bytes, ib.GetData());
    }
};

}  // namespace

// Before, only the frame's paint handler drew the panels (through a client
// context, which some platforms do not allow inside a paint event): with it
// out of the way a resized panel kept its old picture.
TEST_F(Views, EachResultPanelPaintsItsOwnPictureAtItsNewSize)
{
    stableCavity();
    ASSERT_NE(Access::BeamPlotBitmap(*window), nullptr);
    window->forwardToBase = false;  // the frame's own paint handler does nothing now

    ASSERT_TRUE(guitest::resizeAndWait(window, wxSize(1200, 1000)));
    window->beamPlotPanel->Refresh();
    window->stabilityDiagramPanel->Refresh();
    EXPECT_TRUE(guitest::waitFor([&] {
        wxBitmap* b = Access::BeamPlotBitmap(*window);
        return b && b->GetSize() == window->beamPlotPanel->GetClientSize();
    })) << "the beam plot panel did not compose a picture of its new size";
    EXPECT_TRUE(guitest::waitFor([&] {
        wxBitmap* b = Access::StabilityDiagramBitmap(*window);
        return b && b->GetSize() == window->stabilityDiagramPanel->GetClientSize();
    })) << "the stability panel did not compose a picture of its new size";
    window->forwardToBase = true;
}

// The scene is the whole picture: rendered anew it gives the very pixels on
// screen, so an exported image or vector file shows what the window shows.
TEST_F(Views, TheBeamPlotSceneRendersToThePictureOnScreen)
{
    struct Case {
        const char* what;
        int configuration;
    };
    stableCavity();
    for (const Case& c : {Case{"plot", 0}, Case{"plot with end-mirror sentence", 0},
                          Case{"message block", 1}}) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what).find("sentence") != std::string::npos)
            add(MatrixGenerator::lens, {{"f", 1e9}});
        window->ConfigurationChoice->SetSelection(c.configuration);
        guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, c.configuration);
        const wxBitmap* shown = Access::BeamPlotBitmap(*window);
        ASSERT_NE(shown, nullptr);
        const PlotScene scene = Access::beamPlotScene(*window);
        ASSERT_EQ(wxSize(scene.width(), scene.height()), shown->GetSize());
        wxBitmap rendered(scene.width(), scene.height(), wxBITMAP_SCREEN_DEPTH);
        {
            wxMemoryDC dc(rendered);
            SceneRenderer::draw(dc, scene);
        }
        EXPECT_TRUE(samePixels(rendered, *shown));
    }
}

TEST_F(Views, RemovingTheElementBeingEditedLeavesNothingPointingAtIt)
{
    stableCavity();
    listtest::select(*window, 1);
    ASSERT_EQ(Access::CurrentMatrix(*window), path().getElement(1));
    // The value still being typed belongs to the element that goes.
    wxGrid* grid = window->elementDataTable;
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl(true);
    ASSERT_TRUE(grid->IsCellEditControlShown());

    ASSERT_TRUE(guitest::sendCommand(window->RemoveButton, wxEVT_BUTTON));
    guitest::processPending();
    EXPECT_EQ(Access::CurrentMatrix(*window), nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    ASSERT_EQ(path().getElements(), 2);
    EXPECT_EQ(path().getElement(0)->getType(), MatrixGenerator::flatEndMirror);
    EXPECT_EQ(path().getElement(1)->getType(), MatrixGenerator::curvedEndMirror);
    EXPECT_EQ(listtest::listEntries(*window).size(), 2u);
}
