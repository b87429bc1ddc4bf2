// Pictures of the result panels: a PNG shows what the screen shows, at the
// panel's size or twice it; an SVG is well-formed XML with the plot's curves
// as polylines and the stable region as one rectangle per run of a pixel row;
// and a failed export leaves the old file and is reported.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "gui/views/PlotExport.h"
#include "gui/dialogs/PlotImageDialog.h"
#include "lib/analysis/stability.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sstream.h>
#include <wx/testing.h>
#include <wx/xml/xml.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include <string>
#include <vector>

// Answers "Save Plot Image" with a picture, a size and a style.
template <>
class wxExpectModal<PlotImageDialog> : public wxExpectModalBase<PlotImageDialog> {
public:
    wxExpectModal(bool diagram, int scale, bool forPrint = false)
        : diagram(diagram), scale(scale), forPrint(forPrint)
    {
    }

protected:
    int OnInvoked(PlotImageDialog* dialog) const override
    {
        if (forPrint)
            dialog->choose(diagram ? 1 : 0, scale, true);
        else
            dialog->choose(diagram, scale);
        return wxID_OK;
    }

private:
    bool diagram;
    int scale;
    bool forPrint;
};

namespace {

using Access = MainWindowTestAccess;
using Picture = PlotExport::Picture;

bool isColour(const wxImage& image, wxPoint p, unsigned char r, unsigned char g, unsigned char b)
{
    return image.GetRed(p.x, p.y) == r && image.GetGreen(p.x, p.y) == g
           && image.GetBlue(p.x, p.y) == b;
}

std::string slurp(const wxString& file)
{
    wxFFile in(file, "rb");
    std::string bytes;
    if (!in.IsOpened())
        return bytes;
    bytes.resize(static_cast<std::size_t>(in.Length()));
    in.Read(&bytes[0], bytes.size());
    return bytes;
}

void collect(wxXmlNode* node, const wxString& name, std::vector<wxXmlNode*>& found)
{
    for (; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name)
            found.push_back(node);
        collect(node->GetChildren(), name, found);
    }
}

class Export : public DiagramFixture {
protected:
    wxString file(const wxString& name) const { return folder.file(name); }

    // A cavity folded by a tilted mirror, so that the planes' curves part,
    // plotted, and its diagram over d1 and M2's ROC generated.
    void cavityWithDiagram()
    {
        path().setConfiguration(BeamPath::cavity);
        add(MatrixGenerator::flatEndMirror, "M1");
        add(MatrixGenerator::propagation, "d1", {{"d", 100}});
        add(MatrixGenerator::curvedMirror, "F1", {{"f", 75}, {"thetax", 0.1}});
        add(MatrixGenerator::propagation, "d2", {{"d", 100}});
        add(MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200}});
        refresh();
        ASSERT_TRUE(Access::beamPlotView(*window).axes().plotted) << "the cavity is not stable";
        ASSERT_TRUE(pickX("d1 -> d"));
        ASSERT_TRUE(pickY("M2 -> ROC"));
        pressGenerate();
        ASSERT_NE(Access::StabilityDiagram(*window), nullptr);
    }

    bool save(Picture picture, int scale, const wxString& name, wxString& reason)
    {
        return Access::plotExport(*window).save(picture, scale, file(name), reason);
    }

    std::vector<wxString> entries() const
    {
        std::vector<wxString> names;
        wxDir dir(folder.path());
        wxString name;
        for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
            names.push_back(name);
        return names;
    }

    TempFolder folder{"quon-export"};
};

// A name typed without extension gets ".png" after the dialog's own
// question about the bare name: replacing the picture of the final name is
// asked again, and declining goes back to the dialog.
TEST_F(Export, SavingAPictureAsksBeforeReplacingTheFileTheExtensionLeadsTo)
{
    cavityWithDiagram();
    {
        wxFFile old(file("plot.png"), "wb");
        old.Write(wxString("old picture\n"));
    }
    wxTEST_DIALOG(guitest::chooseMenuItem(window, 510), wxExpectModal<PlotImageDialog>(false, 1),
                  wxExpectModal<wxFileDialog>(file("plot")),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Replace plot.png?"),
                  wxExpectModal<wxFileDialog>(file("other")));
    EXPECT_EQ(slurp(file("plot.png")), "old picture\n");
    EXPECT_TRUE(wxImage(file("other.png"), wxBITMAP_TYPE_PNG).IsOk());

    wxTEST_DIALOG(guitest::chooseMenuItem(window, 510), wxExpectModal<PlotImageDialog>(false, 1),
                  wxExpectModal<wxFileDialog>(file("plot")),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Replace plot.png?"));
    EXPECT_TRUE(wxImage(file("plot.png"), wxBITMAP_TYPE_PNG).IsOk());
}

TEST_F(Export, APngShowsTheFrameTheCurvesAndTheBackgroundWhereTheScreenDoes)
{
    cavityWithDiagram();
    const wxImage screen = Access::BeamPlotBitmap(*window)->ConvertToImage();
    const PlotScene scene = Access::beamPlotScene(*window);

    // Pixels of the screen's picture: the middle of the frame's top edge, a
    // pixel of each curve where the other does not cover it, the background.
    struct Probe {
        wxPoint at;
        bool (*shows)(const wxImage&, wxPoint);
    };
    const auto dark = [](const wxImage& i, wxPoint p) {
        return i.GetRed(p.x, p.y) < 80 && i.GetGreen(p.x, p.y) < 80 && i.GetBlue(p.x, p.y) < 80;
    };
    const auto red = [](const wxImage& i, wxPoint p) { return isColour(i, p, 255, 0, 0); };
    const auto green = [](const wxImage& i, wxPoint p) { return isColour(i, p, 0, 255, 0); };
    const auto white = [](const wxImage& i, wxPoint p) { return isColour(i, p, 255, 255, 255); };
    std::vector<Probe> probes;
    for (const PlotScene::Item& item : scene.items()) {
        // The curves touch the frame where they reach the ends of the ranges.
        const auto* frame = std::get_if<PlotScene::Rectangle>(&item);
        for (int x = frame ? frame->x + frame->width / 2 : 0; frame && x < frame->x + frame->width; ++x) {
            if (dark(screen, wxPoint(x, frame->y))) {
                probes.push_back({wxPoint(x, frame->y), dark});
                break;
            }
        }
    }
    for (bool (*curve)(const wxImage&, wxPoint) : {+red, +green}) {
        bool found = false;
        for (const PlotScene::Item& item : scene.items()) {
            const auto* line = std::get_if<PlotScene::Polyline>(&item);
            for (std::size_t k = 0; line && !found && k < line->points.size(); ++k) {
                const wxPoint p(line->points[k].x, line->points[k].y);
                if (curve(screen, p)) {
                    probes.push_back({p, curve});
                    found = true;
                }
            }
        }
        ASSERT_TRUE(found) << "the screen shows no pixel of a curve";
    }
    probes.push_back({wxPoint(screen.GetWidth() / 2, 1), white});
    ASSERT_EQ(probes.size(), 4u);
    for (const Probe& probe : probes)
        ASSERT_TRUE(probe.shows(screen, probe.at)) << probe.at.x << ", " << probe.at.y;

    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        wxString reason;
        ASSERT_TRUE(save(Picture::beamPlot, scale, "plot.png", reason)) << reason;
        wxImage png;
        ASSERT_TRUE(png.LoadFile(file("plot.png"), wxBITMAP_TYPE_PNG));
        ASSERT_EQ(png.GetWidth(), screen.GetWidth() * scale);
        ASSERT_EQ(png.GetHeight(), screen.GetHeight() * scale);
        for (const Probe& probe : probes) {
            // At twice the size a pixel of the screen covers a 2 x 2 block,
            // and a one-pixel line may fall on either side of its centre.
            bool shown = false;
            for (int dy = 1 - scale; dy < scale && !shown; ++dy)
                for (int dx = 1 - scale; dx < scale && !shown; ++dx)
                    shown = probe.shows(png, wxPoint(probe.at.x * scale + dx, probe.at.y * scale + dy));
            EXPECT_TRUE(shown) << "at " << probe.at.x << ", " << probe.at.y;
        }
    }

    // The diagram at the panel's size is the screen's picture itself.
    wxString reason;
    ASSERT_TRUE(save(Picture::stabilityDiagram, 1, "diagram.png", reason)) << reason;
    wxImage png;
    ASSERT_TRUE(png.LoadFile(file("diagram.png"), wxBITMAP_TYPE_PNG));
    const wxImage diagram = Access::StabilityDiagramBitmap(*window)->ConvertToImage();
    ASSERT_EQ(png.GetSize(), diagram.GetSize());
    EXPECT_EQ(0, std::memcmp(png.GetData(), diagram.GetData(),
                             static_cast<std::size_t>(png.GetWidth()) * png.GetHeight() * 3));
}

TEST_F(Export, AnSvgIsWellFormedXmlWithTheScreensCurvesAndRowRunsOfMarks)
{
    cavityWithDiagram();
    wxString reason;
    ASSERT_TRUE(save(Picture::beamPlot, 1, "plot.svg", reason)) << reason;
    wxXmlDocument plot;
    ASSERT_TRUE(plot.Load(file("plot.svg"))) << "not well-formed XML";
    ASSERT_EQ(plot.GetRoot()->GetName(), "svg");

    std::vector<std::size_t> screenCounts;
    const PlotScene scene = Access::beamPlotScene(*window);
    for (const PlotScene::Item& item : scene.items())
        if (const auto* line = std::get_if<PlotScene::Polyline>(&item))
            screenCounts.push_back(line->points.size());
    ASSERT_EQ(screenCounts.size(), 2u) << "one curve per plane";
    // The toolkit writes a polyline as a path of one move and straight lines.
    std::vector<wxXmlNode*> paths;
    collect(plot.GetRoot(), "path", paths);
    std::vector<std::size_t> fileCounts;
    for (wxXmlNode* node : paths) {
        const wxString d = node->GetAttribute("d");
        ASSERT_TRUE(d.StartsWith("M")) << d;
        EXPECT_EQ(d.find_first_not_of("ML0123456789.- "), wxString::npos) << "not only lines: " << d;
        fileCounts.push_back(1 + static_cast<std::size_t>(d.Freq('L')));
    }
    EXPECT_EQ(fileCounts, screenCounts);
    std::vector<wxXmlNode*> texts;
    collect(plot.GetRoot(), "text", texts);
    EXPECT_EQ(texts.size(), Access::beamPlotTexts(*window).size());

    // The marks: as many filled rectangles as runs of red in the rows of the
    // screen's picture, and red nowhere else.
    ASSERT_TRUE(save(Picture::stabilityDiagram, 1, "diagram.svg", reason)) << reason;
    wxXmlDocument diagram;
    ASSERT_TRUE(diagram.Load(file("diagram.svg"))) << "not well-formed XML";
    const wxImage screen = Access::StabilityDiagramBitmap(*window)->ConvertToImage();
    std::size_t runs = 0;
    std::size_t redPixels = 0;
    for (int y = 0; y < screen.GetHeight(); ++y) {
        bool inRun = false;
        for (int x = 0; x < screen.GetWidth(); ++x) {
            const bool red = isColour(screen, wxPoint(x, y), 255, 0, 0);
            runs += red && !inRun;
            redPixels += red;
            inRun = red;
        }
    }
    ASSERT_GT(runs, 0u);
    std::vector<wxXmlNode*> rects;
    collect(diagram.GetRoot(), "rect", rects);
    std::size_t filled = 0;
    long area = 0;
    for (wxXmlNode* rect : rects) {
        long height = 0;
        long width = 0;
        rect->GetAttribute("height").ToLong(&height);
        rect->GetAttribute("width").ToLong(&width);
        if (height == 1) {
            ++filled;
            area += width;
        }
    }
    EXPECT_EQ(filled, runs);
    EXPECT_EQ(static_cast<std::size_t>(area), redPixels);
}

TEST_F(Export, AFailedExportLeavesTheOldFile)
{
    cavityWithDiagram();
    struct Case {
        const char* situation;
        const char* name;
        Picture picture;
    };
    const Case cases[] = {
        {"an image larger than the disk allows", "plot.png", Picture::beamPlot},
        {"a drawing larger than the disk allows", "diagram.svg", Picture::stabilityDiagram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        {
            wxFFile old(file(c.name), "wb");
            old.Write("old picture\n");
        }
        const std::vector<wxString> before = entries();
        rlimit saved;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Past the limit the system sends SIGXFSZ, which would end the test.
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        wxString reason;
        const bool written = save(c.picture, 1, c.name, reason);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);

        EXPECT_FALSE(written);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(slurp(file(c.name)), "old picture\n");
        EXPECT_EQ(entries(), before) << "no temporary file left behind";
    }
    // Through the menu the failure is reported to the user.
    wxTEST_DIALOG(guitest::chooseMenuItem(window, 510), wxExpectModal<PlotImageDialog>(false, 1),
                  wxExpectModal<wxFileDialog>(file("missing/plot.png")),
                  wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_FALSE(wxFileExists(file("missing/plot.png")));
}

// For print, both pictures go through the core's figures: axes with
// ticks, as SVG, PDF or PNG; the diagram's map is one image.
TEST_F(Export, ForPrintThePicturesAreTheCoresFiguresInEachFormat)
{
    cavityWithDiagram();
    const wxSize beamSize = Access::beamPlotView(*window).bitmapSize();
    const struct {
        Picture picture;
        const char* name;
        int scale;
    } cases[] = {
        {Picture::beamPlot, "beam.svg", 1},       {Picture::beamPlot, "beam.pdf", 1},
        {Picture::beamPlot, "beam.png", 2},       {Picture::stabilityDiagram, "diagram.svg", 1},
        {Picture::stabilityDiagram, "diagram.pdf", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString reason;
        ASSERT_TRUE(Access::plotExport(*window).saveForPrint(c.picture, c.scale, file(c.name), reason)) << reason;
        const std::string bytes = slurp(file(c.name));
        const wxString ext = wxFileName(c.name).GetExt();
        if (ext == "pdf") {
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
        } else if (ext == "png") {
            const wxImage image(file(c.name), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(image.IsOk());
            EXPECT_EQ(image.GetWidth(), 2 * beamSize.x);
            EXPECT_EQ(image.GetHeight(), 2 * beamSize.y);
        } else {
            wxXmlDocument svg;
            ASSERT_TRUE(svg.Load(file(c.name)));
            std::vector<wxXmlNode*> images;
            collect(svg.GetRoot(), "image", images);
            EXPECT_EQ(images.size(), c.picture == Picture::stabilityDiagram ? 1u : 0u);
        }
    }
    // A ".pdf" name through the menu is drawn for print whatever the style.
    wxTEST_DIALOG(guitest::chooseMenuItem(window, 510), wxExpectModal<PlotImageDialog>(true, 1),
                  wxExpectModal<wxFileDialog>(file("menu.pdf")));
    EXPECT_EQ(slurp(file("menu.pdf")).substr(0, 5), "%PDF-");
    wxTEST_DIALOG(guitest::chooseMenuItem(window, 510), wxExpectModal<PlotImageDialog>(false, 1, true),
                  wxExpectModal<wxFileDialog>(file("menu.svg")));
    wxXmlDocument svg;
    ASSERT_TRUE(svg.Load(file("menu.svg")));
    // cairo's drawing, not the toolkit's: texts are set as glyph outlines.
    std::vector<wxXmlNode*> texts;
    collect(svg.GetRoot(), "text", texts);
    EXPECT_TRUE(texts.empty());
    std::vector<wxXmlNode*> glyphs;
    collect(svg.GetRoot(), "symbol", glyphs);
    EXPECT_FALSE(glyphs.empty());
}

// Edit > Copy Stability Diagram puts the diagram, not the beam plot, on the
// clipboard: a bitmap of the diagram panel's size.
TEST_F(Export, CopyStabilityDiagramCopiesTheDiagram)
{
    cavityWithDiagram();
    guitest::chooseMenuItem(window, MainWindow::copyDiagramId);
    wxClipboardLocker clipboard;
    ASSERT_TRUE(!!clipboard);
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    const wxSize panel = Access::stabilityDiagramPanel(*window)->GetClientSize();
    EXPECT_EQ(data.GetBitmap().GetSize(), panel);
    EXPECT_NE(data.GetBitmap().GetSize(), Access::beamPlotView(*window).bitmapSize());
}

}  // namespace
