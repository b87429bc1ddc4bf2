// The beam plot of the main window: the result fields of a path, the
// message blocks, the plot's labels and pixels, the redraw trace and the
// paint handler.
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "lib/optics/elementcatalogue.h"
#include "lib/io/numbertext.h"
#include "lib/render/plotgeometry.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Access = MainWindowTestAccess;
using Lines = std::vector<std::string>;

const Lines unstableBlock = {
    "The present cavity is not stable.",
    " - Use the 'Add Element' button in the 'Optical Element List' below to add elements to the cavity.",
    " - Then select one of the added elements and alter the parameters in the table below ",
    "   the 'Optical Element List' to build a stable cavity.",
    " - As soon as the elements and parameters entered represent a stable cavity, a plot of the beam waist ",
    "   throughout that cavity will appear in this area.",
    " - Alternatively you can also change the 'Configuration' in the 'Cavity Properties' section below ",
    "   to 'Open' and provide innitial beam parameters to simulate the propagation of a beam outside a cavity.",
};
const Lines degenerateBlock = {
    "The present cavity is degenerate (The system matrix is the unit matrix) or near degenerate.",
    "Every ray will be stable in this cavity. The diameter of the beam is only limited by the diameter of the",
    "optics in use.",
};
const Lines wavelengthBlock = {
    "The Wavelength selected is not valid.",
    " - Please enter a valid wavelength in micrometers in the 'wavelength' field below",
};
const std::string endMirrorSentence = "First and last element of linear cavity must be end mirrors.";

std::string text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

int lineHeight()
{
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(*wxSWISS_FONT);
    return dc.GetTextExtent("Gg").GetHeight();
}

bool reddish(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
}

bool greenish(const wxImage& image, int x, int y)
{
    return image.GetGreen(x, y) > 200 && image.GetRed(x, y) < 80 && image.GetBlue(x, y) < 80;
}

class BeamPlot : public MainWindowFixture {
protected:
    BeamPath& path() { return *Access::Path(*window); }

    MatrixGenerator* add(MatrixGenerator::type kind,
                         std::vector<std::pair<std::string, double>> parameters = {})
    {
        MatrixGenerator* e = ElementCatalogue::create(kind).release();
        path() << e;
        for (const auto& p : parameters)
            *e->getParameter(p.first) = p.second;
        return e;
    }

    // Flat end mirror, d mm, concave end mirror of radius roc.
    void flatConcave(double d, double roc)
    {
        add(MatrixGenerator::flatEndMirror);
        add(MatrixGenerator::propagation, {{"d", d}});
        add(MatrixGenerator::curvedEndMirror, {{"ROC", roc}});
    }

    // A configuration change runs the whole chain, as a click does.
    void choose(int configuration)
    {
        window->ConfigurationChoice->SetSelection(configuration);
        guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, configuration);
    }

    Lines drawnTexts()
    {
        Lines lines;
        for (const auto& t : Access::beamPlotTexts(*window))
            lines.push_back(text(t.first));
        return lines;
    }

    bool drew(const std::string& s)
    {
        const Lines lines = drawnTexts();
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    }

    // Texts of a plot: the four range labels, perhaps the end-mirror sentence.
    bool plotted() { return drawnTexts().size() >= 4 && drawnTexts()[0].find(" mm") != std::string::npos; }

    wxImage picture() { return Access::BeamPlotBitmap(*window)->ConvertToImage(); }

    std::string field(wxTextCtrl* control) { return text(control->GetValue()); }
};

}  // namespace

TEST_F(BeamPlot, AFreshWindowShowsTheNotStableBlockLineByLine)
{
    ASSERT_TRUE(guitest::waitFor([&] { return Access::BeamPlotBitmap(*window) != nullptr; }))
        << "the first paint did not compose the plot";
    EXPECT_EQ(drawnTexts(), unstableBlock);
    const int h = lineHeight();
    const auto& texts = Access::beamPlotTexts(*window);
    for (std::size_t k = 0; k < texts.size(); ++k)
        EXPECT_EQ(texts[k].second, wxPoint(10, 10 + static_cast<int>(k) * (h + 5))) << k;
    EXPECT_EQ(field(window->InnitialWXText), "") << "nothing is evaluated before the first change";
}

TEST_F(BeamPlot, EachMessageBlockAppearsWhenNoBeamCanBeDrawn)
{
    // An empty linear cavity has the unit matrix, stable and degenerate to
    // the analysis; the window keeps the hints it starts with, which are
    // written for a path without elements.
    choose(0);
    EXPECT_TRUE(Access::stablePath(*window));
    EXPECT_TRUE(Access::degeneratePath(*window));
    EXPECT_EQ(drawnTexts(), unstableBlock);

    // Flat mirror 500 mm before a 400 mm concave mirror: g2 < 0, and the
    // round trip's (A + D) / 2 = 2 g1 g2 - 1 = 2 (1 - 500 / 400) - 1.
    flatConcave(500.0, 400.0);
    choose(0);
    EXPECT_FALSE(Access::stablePath(*window));
    Lines unstable = unstableBlock;
    unstable.insert(unstable.begin(), "Unstable in x and y: (A + D) / 2 = -1.500000 and -1.500000.");
    EXPECT_EQ(drawnTexts(), unstable);
    const GaussMatrix m = path().systemMatrix(Q::x);
    EXPECT_EQ(field(window->textSystemMatrixAX), numbertext::formatFixed(m.A))
        << "an unstable cavity still shows its matrix";
    EXPECT_EQ(field(window->textSystemMatrixBX), numbertext::formatFixed(m.B));
    for (wxTextCtrl* beam : {window->InnitialWXText, window->InnitialRXText,
                             window->InnitialWYText, window->InnitialRYText})
        EXPECT_EQ(field(beam), "") << "no eigen beam: no old one looking like a result";

    // A radius of 0, which a file can hold though the cells refuse it,
    // leaves no finite round trip: neither stable nor unstable.
    *path().getElement(2)->getParameter("ROC") = 0.0;
    choose(0);
    const Lines texts = drawnTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(),
              "The system matrix is not finite (inf or nan): the cavity has no eigen beam.");

    // Mirrors touching, one of them all but flat: the unit matrix within
    // the analysis's tolerance.
    *path().getElement(1)->getParameter("d") = 0.0;
    *path().getElement(2)->getParameter("ROC") = 1e9;
    choose(0);
    EXPECT_TRUE(Access::degeneratePath(*window));
    EXPECT_EQ(drawnTexts(), degenerateBlock);

    *path().getElement(1)->getParameter("d") = 100.0;
    choose(0);
    ASSERT_TRUE(plotted());
    for (const char* bad : {"abc", "", "1e", "1,5", "0", "-0", "1e999"}) {
        SCOPED_TRACE(bad);
        window->WavelengthText->SetValue(bad);
        EXPECT_EQ(Access::beamPlotView(*window).analysis().wavelength, 0.0);
        EXPECT_EQ(drawnTexts(), wavelengthBlock);
    }
    window->WavelengthText->SetValue("1");
    EXPECT_EQ(Access::beamPlotView(*window).analysis().wavelength, 0.001);
    EXPECT_TRUE(plotted()) << "a valid wavelength brings the plot back";
}

TEST_F(BeamPlot, AStableFlatConcaveCavityFillsTheFieldsWithItsClosedForm)
{
    const double d = 100.0;
    const double roc = 400.0;
    flatConcave(d, roc);
    window->WavelengthText->SetValue("1.064");
    choose(0);
    ASSERT_TRUE(Access::stablePath(*window));
    EXPECT_FALSE(Access::degeneratePath(*window));

    // The waist lies on the flat mirror: w0^2 = (lambda / pi) sqrt(d (R - d)),
    // and its wavefront is plane: R = inf, not a stand-in number.
    const double lambda = 1.064e-3;
    const double w0 = std::sqrt(lambda / M_PI * std::sqrt(d * (roc - d)));
    EXPECT_NEAR(std::strtod(field(window->InnitialWXText).c_str(), nullptr), w0, 2e-6);
    EXPECT_NEAR(std::strtod(field(window->InnitialWYText).c_str(), nullptr), w0, 2e-6);
    EXPECT_EQ(field(window->InnitialRXText), "inf");
    EXPECT_EQ(field(window->InnitialRYText), "inf");

    const GaussMatrix mx = path().systemMatrix(Q::x);
    const GaussMatrix my = path().systemMatrix(Q::y);
    const std::pair<wxTextCtrl*, double> fields[] = {
        {window->textSystemMatrixAX, mx.A}, {window->textSystemMatrixBX, mx.B},
        {window->textSystemMatrixCX, mx.C}, {window->textSystemMatrixDX, mx.D},
        {window->textSystemMatrixAY, my.A}, {window->textSystemMatrixBY, my.B},
        {window->textSystemMatrixCY, my.C}, {window->textSystemMatrixDY, my.D},
    };
    for (const auto& f : fields)
        EXPECT_EQ(field(f.first), numbertext::formatFixed(f.second));

    // The beam itself was sampled from the same eigen beam.
    Propagation& samples = *Access::BeamPropagation(*window);
    ASSERT_GT(samples.getSamples(), 900);
    EXPECT_NEAR(samples.getSampleQ(0u, Q::x).w(), w0, 1e-9);
    EXPECT_NEAR(samples.getSamplez(static_cast<unsigned>(samples.getSamples() - 1)), d, 1e-9);
}

TEST_F(BeamPlot, FieldsKeepTheDecimalPointUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale could be had";
    flatConcave(100.0, 400.0);
    window->WavelengthText->SetValue("0.5");
    EXPECT_EQ(Access::wavelength(*window), 0.0005) << "the point is a decimal point, not the end";
    choose(0);
    ASSERT_TRUE(plotted());
    EXPECT_NE(field(window->InnitialWXText).find('.'), std::string::npos);
    EXPECT_EQ(field(window->InnitialWXText).find(','), std::string::npos);
    EXPECT_EQ(field(window->textSystemMatrixBX), numbertext::formatFixed(path().systemMatrix(Q::x).B));
    window->WavelengthText->SetValue("0,5");
    EXPECT_EQ(drawnTexts(), wavelengthBlock) << "a comma is not a decimal separator here";
}

TEST_F(BeamPlot, AnOpenPathWithAnEmptiedInitialBeamFieldKeepsItsPlot)
{
    add(MatrixGenerator::propagation, {{"d", 200.0}});
    choose(2);
    window->InnitialRXText->SetValue("-100");
    window->InnitialWXText->SetValue("0.3");
    window->InnitialRYText->SetValue("1000");
    window->InnitialWYText->SetValue("0.2");
    ASSERT_TRUE(plotted());
    Propagation& samples = *Access::BeamPropagation(*window);
    ASSERT_GT(samples.getSamples(), 1900);
    EXPECT_NEAR(samples.getSampleQ(0u, Q::x).w(), 0.3, 1e-12);
    const Lines before = drawnTexts();
    const int count = samples.getSamples();

    for (const char* bad : {"", "0.2x", "abc", "0.2 0"}) {
        SCOPED_TRACE(bad);
        window->InnitialWYText->SetValue(bad);
        // A valid change of another field must not resample either.
        window->InnitialWXText->SetValue("0.35");
        EXPECT_FALSE(Access::degeneratePath(*window));
        EXPECT_EQ(drawnTexts(), before);
        EXPECT_EQ(samples.getSamples(), count);
        EXPECT_NEAR(samples.getSampleQ(0u, Q::x).w(), 0.3, 1e-12);
        window->InnitialWXText->SetValue("0.3");
    }
    window->InnitialWXText->SetValue("0.35");
    window->InnitialWYText->SetValue("0.2");
    EXPECT_NEAR(samples.getSampleQ(0u, Q::x).w(), 0.35, 1e-12)
        << "a complete initial beam is sampled again";
}

// W = M w: the typed radius is the real beam's, the samples hold the
// embedded Gaussian of radius W / M, and what the plot reads is W again.
TEST_F(BeamPlot, AnOpenPathsBeamOfM2IsSampledAsItsEmbeddedGaussian)
{
    add(MatrixGenerator::propagation, {{"d", 200.0}});
    choose(2);
    window->InnitialRXText->SetValue("inf");
    window->InnitialWXText->SetValue("1");
    window->InnitialRYText->SetValue("inf");
    window->InnitialWYText->SetValue("1");
    window->InnitialM2XText->SetValue("4");
    ASSERT_TRUE(plotted());
    Propagation& samples = *Access::BeamPropagation(*window);
    EXPECT_NEAR(samples.getSampleQ(0u, Q::x).w(), 0.5, 1e-12);
    EXPECT_NEAR(samples.getSampleReading(0u, Q::x)->w, 1.0, 1e-12);
    EXPECT_NEAR(samples.getSampleReading(0u, Q::y)->w, 1.0, 1e-12);
    // Far field: W(z) = W0 sqrt(1 + (z / zR)^2), zR = pi W0^2 / (M^2 lambda),
    // lambda = 1 um as the window starts.
    const int last = samples.getSamples() - 1;
    const double zR = 3.14159265358979323846 / (4.0 * 0.001);
    const double z = samples.getSamplez(static_cast<unsigned int>(last));
    EXPECT_NEAR(samples.getSampleReading(static_cast<unsigned int>(last), Q::x)->w,
                std::sqrt(1.0 + (z / zR) * (z / zR)), 1e-9);

    // An M^2 below 1 is no beam: the plot keeps what it shows.
    window->InnitialM2XText->SetValue("0.5");
    EXPECT_NEAR(samples.getSampleReading(0u, Q::x)->w, 1.0, 1e-12);
    // A cavity's eigen mode is an ideal Gaussian; the typed 4 returns with
    // the open path.
    window->InnitialM2XText->SetValue("4");
    choose(0);
    EXPECT_EQ(window->InnitialM2XText->GetValue(), "1");
    EXPECT_FALSE(window->InnitialM2XText->IsEditable());
    choose(2);
    EXPECT_EQ(window->InnitialM2XText->GetValue(), "4");
    EXPECT_TRUE(window->InnitialM2XText->IsEditable());
}

TEST_F(BeamPlot, TheEndMirrorSentenceStandsOverALinearCavityEndingInALens)
{
    add(MatrixGenerator::flatEndMirror);
    add(MatrixGenerator::propagation, {{"d", 50.0}});
    add(MatrixGenerator::lens, {{"f", 200.0}});

    choose(0);
    ASSERT_TRUE(plotted());
    EXPECT_TRUE(drew(endMirrorSentence));
    const wxSize size = Access::BeamPlotBitmap(*window)->GetSize();
    EXPECT_EQ(Access::beamPlotTexts(*window).back().second,
              wxPoint(size.x / 2 - 80, size.y / 2 - 8));

    choose(1);
    ASSERT_TRUE(plotted());
    EXPECT_FALSE(drew(endMirrorSentence)) << "a ring has no end mirrors";

    path().removeMatrix(2);
    add(MatrixGenerator::curvedEndMirror, {{"ROC", 400.0}});
    choose(0);
    ASSERT_TRUE(plotted());
    EXPECT_FALSE(drew(endMirrorSentence));
}

TEST_F(BeamPlot, EmptyRangesAreWidenedToOneMillimetre)
{
    // An open path without elements: one sample at z = 0 of radius 2 mm.
    choose(2);
    window->InnitialRXText->SetValue("1000");
    window->InnitialWXText->SetValue("2");
    window->InnitialRYText->SetValue("1000");
    window->InnitialWYText->SetValue("2");
    const Lines expected = {"2.5 mm", "1.5 mm", "0.5 mm", "-0.5 mm"};
    EXPECT_EQ(drawnTexts(), expected);

    // A cavity of thin elements only: every sample at z = 0.
    add(MatrixGenerator::flatEndMirror);
    add(MatrixGenerator::lens, {{"f", 100.0}});
    add(MatrixGenerator::curvedEndMirror, {{"ROC", 400.0}});
    choose(0);
    ASSERT_TRUE(plotted());
    const Lines texts = drawnTexts();
    EXPECT_EQ(texts[2], "0.5 mm");
    EXPECT_EQ(texts[3], "-0.5 mm");
}

TEST_F(BeamPlot, EveryRedrawWritesItsTraceLines)
{
    flatConcave(100.0, 400.0);
    testing::internal::CaptureStdout();
    window->WavelengthText->SetValue("2");
    const std::string one = testing::internal::GetCapturedStdout();
    EXPECT_EQ(one, "-\n:\n");

    // A changed path redraws once: writing its twelve result fields is no
    // edit, and must not run the chain again for each of them.
    testing::internal::CaptureStdout();
    choose(0);
    const std::string chain = testing::internal::GetCapturedStdout();
    EXPECT_EQ(chain, "-\n:\n");
}

TEST_F(BeamPlot, ThePictureHasItsFrameBothCurvesAndAWhiteBackground)
{
    // Astigmatic: the tilted folding mirror focuses the planes differently.
    add(MatrixGenerator::flatEndMirror);
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    add(MatrixGenerator::curvedMirror, {{"f", 75.0}, {"thetax", 0.3}});
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    add(MatrixGenerator::curvedEndMirror, {{"ROC", 200.0}});
    choose(0);
    ASSERT_TRUE(plotted());

    const wxImage image = picture();
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    const auto& texts = Access::beamPlotTexts(*window);
    const int left = texts[3].second.x;  // the lower z label starts at the frame
    const int th = H - texts[3].second.y - 2;
    const int frameHeight = H - 5 - (th + 2);
    const int frameWidth = W - left - 5;

    // The frame: black all along its four sides, except where a curve
    // touches it (the extreme radii touch the top and the bottom).
    auto black = [&](int x, int y) {
        return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) == 0;
    };
    int horizontal = 0;
    for (int x = left; x <= left + frameWidth; ++x)
        horizontal += black(x, 5) + black(x, 5 + frameHeight);
    int vertical = 0;
    for (int y = 5; y <= 5 + frameHeight; ++y)
        vertical += black(left, y) + black(left + frameWidth, y);
    EXPECT_GE(horizontal, 2 * frameWidth - 20);
    EXPECT_GE(vertical, 2 * frameHeight - 20);
    EXPECT_FALSE(black(left + 1, 6)) << "the frame is one pixel wide";
    // White around and inside the frame, away from curves and texts.
    for (const wxPoint p : {wxPoint(W - 2, 2), wxPoint(W - 2, H - 2), wxPoint(left - 2, H / 2)}) {
        EXPECT_EQ(image.GetRed(p.x, p.y) + image.GetGreen(p.x, p.y) + image.GetBlue(p.x, p.y),
                  3 * 255)
            << p.x << "," << p.y;
    }

    // In the middle column each plane's curve passes through the pixel its
    // radius maps to (within the width of an antialiased line).
    Propagation& samples = *Access::BeamPropagation(*window);
    const plotgeometry::Ranges ranges = plotgeometry::plotRanges(
        samples.getSamplez(0), path().getCavityLength(), samples.minwValue(Q::undefined),
        samples.maxwValue(Q::undefined));
    const plotgeometry::Mapping mapping(ranges, plotgeometry::Frame{left, 5, frameWidth, frameHeight});
    const unsigned middle = static_cast<unsigned>(samples.getSamples() / 4);
    const double wx = samples.getSampleQ(middle, Q::x).w();
    const double wy = samples.getSampleQ(middle, Q::y).w();
    ASSERT_GT(std::fabs(mapping.y(wx) - mapping.y(wy)), 4.0) << "the planes must differ visibly";
    const int column = static_cast<int>(mapping.x(samples.getSamplez(middle)));
    auto near = [&](double y, bool (*colour)(const wxImage&, int, int)) {
        for (int dy = -1; dy <= 1; ++dy)
            if (colour(image, column, static_cast<int>(y) + dy))
                return true;
        return false;
    };
    EXPECT_TRUE(near(mapping.y(wx), reddish)) << "x plane at column " << column;
    EXPECT_TRUE(near(mapping.y(wy), greenish)) << "y plane at column " << column;
}

TEST_F(BeamPlot, NonFiniteBeamsEndInADefinedPicture)
{
    struct Case {
        const char* what;
        int configuration;
        const char* wavelength;
        const char* r;
        double f;
    };
    // A negative wavelength makes every radius not-a-number; R = 0 in an
    // open path makes the beam parameter infinite; f = 0 makes the lens's
    // power infinite.
    const Case cases[] = {
        {"negative wavelength, cavity", 0, "-1", "1000", 100.0},
        {"R of 0, open path", 2, "1", "0", 100.0},
        {"zero focal length, open path", 2, "1", "1000", 0.0},
        {"infinite wavelength, open path", 2, "inf", "1000", 100.0},
        {"not-a-number wavelength, open path", 2, "nan", "1000", 100.0},
    };
    add(MatrixGenerator::flatEndMirror);
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    MatrixGenerator* lens = add(MatrixGenerator::lens, {{"f", 100.0}});
    add(MatrixGenerator::propagation, {{"d", 100.0}});
    add(MatrixGenerator::curvedEndMirror, {{"ROC", 400.0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *lens->getParameter("f") = c.f;
        window->WavelengthText->SetValue(c.wavelength);
        choose(c.configuration);
        window->InnitialRXText->SetValue(c.r);
        window->InnitialWXText->SetValue("0.5");
        window->InnitialRYText->SetValue(c.r);
        window->InnitialWYText->SetValue("0.5");
        ASSERT_NE(Access::BeamPlotBitmap(*window), nullptr);
        // Whatever the labels say ("NAN mm", "INF mm"), they are what the
        // format prints, and the picture is complete.
        const Lines texts = drawnTexts();
        ASSERT_FALSE(texts.empty());
        if (plotted()) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(texts[static_cast<std::size_t>(k)].substr(texts[static_cast<std::size_t>(k)].size() - 3), " mm");
            }
        }
        const wxImage image = picture();
        EXPECT_EQ(image.GetRed(image.GetWidth() - 2, 2), 255) << "background";
    }
}

TEST_F(BeamPlot, APaintRecomposesOnlyWhenThePanelChangedSize)
{
    flatConcave(100.0, 400.0);
    choose(0);
    ASSERT_TRUE(plotted());
    wxBitmap* composed = Access::BeamPlotBitmap(*window);

    window->resetCalls();
    testing::internal::CaptureStdout();
    window->Refresh();
    window->Update();
    EXPECT_TRUE(guitest::waitFor([&] { return window->paintCalls() > 0; }));
    guitest::processPending();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a repaint only copies";
    EXPECT_EQ(Access::BeamPlotBitmap(*window), composed);

    const wxSize before = composed->GetSize();
    ASSERT_TRUE(guitest::resizeAndWait(window, wxSize(1200, 1000)));
    window->Refresh();
    ASSERT_TRUE(guitest::waitFor([&] {
        wxBitmap* b = Access::BeamPlotBitmap(*window);
        return b && b->GetSize() == window->beamPlotPanel->GetClientSize();
    })) << "the next paint makes a bitmap of the new size";
    EXPECT_NE(Access::BeamPlotBitmap(*window)->GetSize(), before);
    EXPECT_TRUE(plotted()) << "and composes the plot again";
}
