// The cursor readout over the beam plot and the element marks of the View
// menu. The readout gives the sampler's beam at the column under the mouse,
// shows nothing where there is no beam, and repaints without composing the
// plot again; the marks add grey lines with names and leave the curves alone.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/testsupport.h"

#include "gui/app/MainWindow.h"
#include "lib/render/plotgeometry.h"
#include "lib/render/plotreadout.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

// An open path sampled from a beam of radius 0.5 mm with a flat wavefront,
// and the elements of its analysis, which the window hands the readout.
struct SampledPath {
    BeamPath path;
    Propagation samples;
    std::vector<BeamAnalysis::Element> elements;

    void sample()
    {
        path.setConfiguration(BeamPath::open);
        Q q(0.001);
        q.setRw(1e12, 0.5);
        samples.setBeamPath(&path);
        samples.run(q, q, Q::undefined);
        elements = BeamAnalysis::analyse(path, 0.001, q, q).elements;
    }
};

// The radius at z as the sampler has it: the first sample at or beyond z,
// or on the straight line from the sample before it.
double samplerRadius(Propagation& samples, double z, Q::beamPlane_ plane)
{
    unsigned k = 0;
    while (samples.getSamplez(k) < z)
        ++k;
    const double wk = samples.getSampleQ(k, plane).w();
    if (k == 0 || samples.getSamplez(k) == z)
        return wk;
    const double z0 = samples.getSamplez(k - 1);
    const double w0 = samples.getSampleQ(k - 1, plane).w();
    return w0 + (z - z0) / (samples.getSamplez(k) - z0) * (wk - w0);
}

TEST(Readout, GivesTheSamplersBeamAndTheElementAtAPosition)
{
    // A lens pair 5 mm apart between two free stretches.
    SampledPath s;
    testsupport::add(s.path, MatrixGenerator::propagation, {{"d", 100.0}})->setName("P1");
    testsupport::add(s.path, MatrixGenerator::lens, {{"f", 50.0}})->setName("L1");
    testsupport::add(s.path, MatrixGenerator::propagation, {{"d", 5.0}})->setName("P2");
    testsupport::add(s.path, MatrixGenerator::lens, {{"f", -30.0}})->setName("L2");
    testsupport::add(s.path, MatrixGenerator::propagation, {{"d", 100.0}})->setName("P3");
    s.sample();
    ASSERT_GT(s.samples.getSamples(), 2000);

    struct Case {
        const char* situation;
        double z;
        double readAt;  // where the readout reads
        const char* element;
    };
    const Case cases[] = {
        {"the start of the path", 0.0, 0.0, "P1"},
        {"the far end of the path", 205.0, 205.0, "P3"},
        {"beyond the end: held to it", 230.0, 205.0, "P3"},
        {"before the start: held to it", -3.0, 0.0, "P1"},
        {"exactly on the first lens", 100.0, 100.0, "L1"},
        {"between the lenses, off the samples", 102.55, 102.55, "P2"},
        {"exactly on the second lens", 105.0, 105.0, "L2"},
        {"inside the last stretch", 150.03, 150.03, "P3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const std::optional<plotreadout::Reading> r = plotreadout::read(s.samples, c.z, s.elements);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->z, c.readAt);
        EXPECT_EQ(r->element, c.element);
        ASSERT_TRUE(r->w[0] && r->w[1]);
        EXPECT_DOUBLE_EQ(*r->w[0], samplerRadius(s.samples, c.readAt, Q::x));
        EXPECT_DOUBLE_EQ(*r->w[1], samplerRadius(s.samples, c.readAt, Q::y));
        const std::string text = plotreadout::text(*r);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_NE(text.find(c.element), std::string::npos) << text;
    }
    // On an element boundary the readout is the sampler's own lookup: the
    // beam arriving at the lens, not the one leaving it.
    const std::optional<plotreadout::Reading> atLens = plotreadout::read(s.samples, 100.0, s.elements);
    EXPECT_EQ(*atLens->w[0], s.samples.getSampleQ(100.0, Q::x).w());
}

TEST(Readout, ShowsNothingWhereTheBeamIsNotFinite)
{
    // A lens of f = 0 leaves no beam behind it.
    SampledPath s;
    testsupport::add(s.path, MatrixGenerator::propagation, {{"d", 10.0}})->setName("P1");
    testsupport::add(s.path, MatrixGenerator::lens, {{"f", 0.0}})->setName("L1");
    testsupport::add(s.path, MatrixGenerator::propagation, {{"d", 10.0}})->setName("P2");
    s.sample();

    const std::optional<plotreadout::Reading> before = plotreadout::read(s.samples, 5.0, s.elements);
    ASSERT_TRUE(before && before->w[0]);
    const std::optional<plotreadout::Reading> behind = plotreadout::read(s.samples, 15.0, s.elements);
    ASSERT_TRUE(behind);
    EXPECT_FALSE(behind->w[0]);
    EXPECT_FALSE(behind->w[1]);
    EXPECT_EQ(plotreadout::text(*behind), "");

    Propagation empty;
    EXPECT_FALSE(plotreadout::read(empty, 1.0, {}));
    EXPECT_FALSE(plotreadout::read(s.samples, std::nan(""), s.elements));
}

class PlotReadout : public DiagramFixture {
protected:
    void TearDown() override
    {
        // The option outlives the window: leave it off for the suites that
        // compare pictures.
        if (window)
            choose(MainWindow::viewElementPositionsId, false);
        DiagramFixture::TearDown();
    }

    void mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(window->beamPlotPanel);
        window->beamPlotPanel->GetEventHandler()->ProcessEvent(event);
    }

    std::string readout() { return Access::beamPlotView(*window).readoutText(); }
    const BeamPlotComposer::Axes& axes() { return Access::beamPlotView(*window).axes(); }

    std::vector<const PlotScene::Polyline*> lines(const PlotScene& scene, PlotScene::Colour colour)
    {
        std::vector<const PlotScene::Polyline*> found;
        for (const PlotScene::Item& item : scene.items())
            if (const auto* line = std::get_if<PlotScene::Polyline>(&item))
                if (line->colour == colour)
                    found.push_back(line);
        return found;
    }
};

TEST_F(PlotReadout, ReadsTheColumnUnderTheMouseAndGoesWhenTheMouseLeaves)
{
    buildCavity();
    refresh();
    ASSERT_TRUE(axes().plotted);
    const plotgeometry::Frame f = axes().frame;
    const wxImage before = Access::BeamPlotBitmap(*window)->ConvertToImage();

    std::ostringstream trace;
    std::streambuf* out = std::cout.rdbuf(trace.rdbuf());
    const int x = f.left + f.width / 3;
    mouse(wxEVT_MOTION, x, f.top + f.height / 2);
    const std::string over = readout();
    mouse(wxEVT_MOTION, 1, 1);  // outside the frame
    const std::string outside = readout();
    mouse(wxEVT_MOTION, x, f.top + f.height / 2);
    mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    const std::string left = readout();
    guitest::processPending();
    std::cout.rdbuf(out);

    EXPECT_NE(over.find("z = "), std::string::npos) << over;
    EXPECT_NE(over.find("w x = "), std::string::npos) << over;
    EXPECT_NE(over.find("w y = "), std::string::npos) << over;
    EXPECT_NE(over.find("d1"), std::string::npos) << over;
    EXPECT_EQ(outside, "");
    EXPECT_EQ(left, "");
    EXPECT_EQ(trace.str().find("-\n"), std::string::npos) << "hovering composed the plot again";
    const wxImage after = Access::BeamPlotBitmap(*window)->ConvertToImage();
    EXPECT_EQ(0, std::memcmp(before.GetData(), after.GetData(),
                             static_cast<std::size_t>(before.GetWidth()) * before.GetHeight() * 3))
        << "the cached picture was changed";

    // The position read is one the curves put into that pixel column.
    mouse(wxEVT_MOTION, x, f.top + 2);
    const std::optional<plotreadout::Reading>& r = Access::beamPlotView(*window).reading();
    ASSERT_TRUE(r);
    int column = 0;
    ASSERT_TRUE(plotgeometry::toPixel(plotgeometry::Mapping(axes().ranges, f).x(r->z), column));
    EXPECT_NEAR(column, x, 1);
}

TEST_F(PlotReadout, ShowsNothingOverAMessage)
{
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "d1", {{"d", 500}});
    add(MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200}});
    refresh();
    ASSERT_FALSE(axes().plotted);
    const wxSize size = window->beamPlotPanel->GetClientSize();
    mouse(wxEVT_MOTION, size.x / 2, size.y / 2);
    EXPECT_EQ(readout(), "");
}

TEST_F(PlotReadout, ElementPositionsAreGreyLinesWithNamesChosenInTheViewMenuAndRemembered)
{
    buildCavity();
    refresh();
    ASSERT_FALSE(window->GetMenuBar()->IsChecked(MainWindow::viewElementPositionsId));
    const PlotScene plain = Access::beamPlotScene(*window);
    EXPECT_TRUE(lines(plain, PlotScene::grey).empty()) << "no marks unless asked for";

    choose(MainWindow::viewElementPositionsId, true);
    bool stored = false;
    EXPECT_TRUE(wxConfigBase::Get()->Read("/View/ShowElementPositions", &stored) && stored);
    const PlotScene marked = Access::beamPlotScene(*window);

    // M1 and d1 begin in the same column at 0 mm, M2 at 100 mm.
    const plotgeometry::Mapping mapping(axes().ranges, axes().frame);
    const std::vector<const PlotScene::Polyline*> marks = lines(marked, PlotScene::grey);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->points.front().x, static_cast<int>(mapping.x(0.0)));
    EXPECT_EQ(marks[1]->points.front().x, static_cast<int>(mapping.x(100.0)));
    std::vector<std::string> names;
    for (const PlotScene::Text* t : marked.texts())
        if (t->colour == PlotScene::grey)
            names.push_back(t->text);
    EXPECT_EQ(names, (std::vector<std::string>{"M1", "M2"}));

    for (PlotScene::Colour curve : {PlotScene::red, PlotScene::green}) {
        const auto a = lines(plain, curve);
        const auto b = lines(marked, curve);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k]->points.size(), b[k]->points.size());
            for (std::size_t p = 0; p < a[k]->points.size(); ++p)
                EXPECT_TRUE(a[k]->points[p].x == b[k]->points[p].x
                            && a[k]->points[p].y == b[k]->points[p].y);
        }
    }

    guitest::destroyAndWait(window);
    SetUp();
    buildCavity();
    refresh();
    EXPECT_TRUE(window->GetMenuBar()->IsChecked(MainWindow::viewElementPositionsId));
    EXPECT_EQ(lines(Access::beamPlotScene(*window), PlotScene::grey).size(), 2u);
}

}  // namespace
