// The figures for print: ticks at round numbers, the beam plot, stability
// diagram and parameter plot of a half-symmetric resonator whose beam and
// stability are known in closed form, and the SVG, PDF and PNG files they
// are drawn to.
//
// The resonator: a flat mirror and a mirror of radius R = 200 mm, d = 100
// mm apart, at 1.064 um. Its eigen beam has its waist on the flat mirror,
// with z_R = sqrt(d (R - d)) = 100 mm and w0^2 = lambda z_R / pi, so
// w0 = 0.184034 mm and, at the curved mirror, w = w0 sqrt(1 + (d/z_R)^2) =
// 0.260264 mm (Siegman, Lasers, ch. 19). It is stable for 0 <= 1 - d/R <= 1,
// that is for 0 <= d <= R; its half trace is 2 g1 g2 - 1 = 1 - 2 d / R.
#include "lib/render/axisticks.h"
#include "lib/render/figure.h"
#include "lib/render/figurewriter.h"
#include "lib/render/pagesize.h"
#include "lib/render/plotfigure.h"
#include "lib/design/setup.h"

#include <gtest/gtest.h>

#ifdef QUON_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Both radii are rounded to six decimals, so they can only be compared with a looser tolerance;
// the beam test allows 1e-4 mm, doubled along with the values when it plots diameters.
constexpr double kW0 = 0.184034;
constexpr double kWMirror = 0.260264;

Setup::Element element(MatrixGenerator::type kind, std::vector<Setup::Parameter> parameters, std::string name)
{
    Setup::Element e;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(parameters);
    return e;
}

// Builds a fresh design on each call, so a test may change its copy. The order of the elements
// matters: the refusal test reaches the mirror spacing as elements[1].parameters[0]. The
// wavelength is in micrometres while the lengths are in millimetres.
Setup halfSymmetric()
{
    Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::flatEndMirror, {}, "HR"),
                  element(MatrixGenerator::propagation, {{"d", 100}}, "Cavity"),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 200}}, "OC")};
    // The axes refer to elements and parameters by name, so renaming an element above means
    // renaming it here too. With these numbers the map covers d from 50 to 150 and R from 100 to
    // 300, which the diagram test's cell arithmetic relies on.
    s.diagram = Setup::Diagram{{"Cavity", "d", 100.0}, {"OC", "ROC", 200.0}};
    return s;
}

// A refusal is recorded as a failure with its reason, but the test goes on with an empty 1 by 1
// figure, because a helper that returns a value cannot use the fatal ASSERT macros.
Figure make(const PlotFigure::Request& request, const Setup& setup = halfSymmetric())
{
    std::string why;
    const std::optional<Figure> figure = PlotFigure::make(setup, request, &why);
    EXPECT_TRUE(figure) << why;
    return figure ? *figure : Figure(1, 1);
}

// The page size is dereferenced unchecked, so width and height must lie within the 120 to 8000
// pixels that PageSize accepts.
PlotFigure::Request request(PlotFigure::What what, double width = 640, double height = 400)
{
    PlotFigure::Request r;
    r.what = what;
    r.page = *PageSize::pixels(width, height);
    return r;
}

// The frame's corners: left, top, right, bottom.
struct Frame {
    // In page coordinates, where y grows downwards: top is the smaller number and bottom the
    // larger.
    double left, top, right, bottom;
};

Frame frameOf(const Figure& f)
{
    const std::vector<const Figure::Path*> frame = f.paths("frame");
    EXPECT_EQ(frame.size(), 1u);
    // The box starts inside out, so the first point replaces all four sides and the result does
    // not depend on where the path starts or which way it runs. With no frame at all, at(0) throws
    // and the test fails there.
    Frame r{1e300, 1e300, -1e300, -1e300};
    for (const Figure::Point& p : frame.at(0)->points) {
        r.left = std::min(r.left, p.x);
        r.right = std::max(r.right, p.x);
        r.top = std::min(r.top, p.y);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

// Keeps the order in which the figure returns the texts; callers take front() as the low end of an
// axis and back() as the high end.
std::vector<std::string> labels(const Figure& f, const std::string& role)
{
    std::vector<std::string> out;
    for (const Figure::Text* t : f.texts(role))
        out.push_back(t->text);
    return out;
}

// The value a page height stands for on the y axis, read from the tick
// labels at the frame's bottom and top.
double yValue(const Figure& f, double pageY)
{
    // This works only on an axis whose first and last ticks sit exactly on the frame's edges,
    // which the two position checks below confirm. The stability diagram's x axis, labelled 60 to
    // 140 over a range of 50 to 150, shows that not every axis is like that.
    const Frame frame = frameOf(f);
    const std::vector<const Figure::Text*> ticks = f.texts("tick label y");
    const double lo = std::stod(ticks.front()->text);
    const double hi = std::stod(ticks.back()->text);
    EXPECT_NEAR(ticks.front()->at.y, frame.bottom, 1e-9);
    EXPECT_NEAR(ticks.back()->at.y, frame.top, 1e-9);
    // Linear interpolation measured up from the bottom edge, since page y grows downwards. With
    // labels 0.0 at y = 300 and 0.4 at y = 100, a point at y = 250 reads 0.0 + 50 / 200 * 0.4 =
    // 0.1.
    return lo + (frame.bottom - pageY) / (frame.bottom - frame.top) * (hi - lo);
}

// The string is a byte buffer: PDF and PNG output may contain zero bytes, so use its size and
// never treat it as a C string.
std::string render(const Figure& f, FigureWriter::Format format, double scale = 1.0)
{
    std::string bytes, why;
    EXPECT_TRUE(FigureWriter::render(f, format, scale, bytes, &why)) << why;
    return bytes;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count as well:
    // "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Width and height from a PNG's header chunk.
std::pair<unsigned, unsigned> pngSize(const std::string& png)
{
    // A PNG opens with an 8-byte signature, then the first chunk's 4-byte length and its type at
    // offset 12. The IHDR data follows with the width at 16 and the height at 20, so 24 bytes are
    // the least that can be read.
    EXPECT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG integers are big-endian. The bytes 00 00 02 80 give 2 << 8 | 0x80 = 640. The cast to
    // unsigned char matters where char is signed: 0x80 would otherwise turn negative and set all
    // the upper bits.
    auto be = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = v << 8 | static_cast<unsigned char>(png[at + k]);
        return v;
    };
    return {be(16), be(20)};
}

// The ASSERT macros return from this helper only, so the calling test continues after a failure.
// Without libxml2 the check shrinks to the presence of the opening and closing svg tags.
void expectWellFormed(const std::string& svg)
{
#ifdef QUON_HAVE_LIBXML2
    // The parser is kept off the network and silent, since the assertion does the reporting.
    // XML_PARSE_HUGE lifts its built-in size limits, which long paths or an embedded image could
    // reach.
    xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    ASSERT_NE(doc, nullptr) << "the SVG is not well-formed XML";
    const xmlNode* root = xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    // The root node belongs to the document, so its name has to be read before this call.
    xmlFreeDoc(doc);
#else
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
#endif
}

TEST(AxisTicks, StepsOfOneTwoOrFiveLabelledWithTheDecimalsTheStepNeeds)
{
    // The expected steps are the range divided by the target, rounded up to 1, 2 or 5 times a
    // power of ten, and the ticks are the multiples inside the range. For -0.003 to 0.012 with
    // target 5, 0.015 / 5 = 0.003 becomes 0.005, leaving 0.000, 0.005 and 0.010. The target is
    // therefore a wish and not a count.
    const struct {
        double lo, hi;
        int target;
        std::vector<std::string> expected;
    } cases[] = {
        {0.0, 1.0, 5, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0.0, 347.0, 4, {"0", "100", "200", "300"}},
        {-0.003, 0.012, 5, {"0.000", "0.005", "0.010"}},
        {-0.003, 0.012, 8, {"-0.002", "0.000", "0.002", "0.004", "0.006", "0.008", "0.010", "0.012"}},
        {50.0, 150.0, 4, {"50", "100", "150"}},  // 25 a step would be: 50 is the round one above
        {1.0e-7, 5.0e-7, 4, {"1e-07", "2e-07", "3e-07", "4e-07", "5e-07"}},
        {-2.5, 2.5, 5, {"-2", "-1", "0", "1", "2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const AxisTicks::Tick& t : AxisTicks::ticks(c.lo, c.hi, c.target))
            got.push_back(t.label);
        EXPECT_EQ(got, c.expected) << c.lo << " .. " << c.hi;
    }
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(AxisTicks::ticks(0.0, bad, 5).empty());
    // A range of no width has no step to derive, so it yields no ticks instead of a single one.
    EXPECT_TRUE(AxisTicks::ticks(1.0, 1.0, 5).empty());
}

TEST(PageSize, RefusesSizesThatAreNotFiniteOrOutOfRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // 119, 8001, 29 and 601 lie just outside the limits. NaN needs its own cases because it
    // compares false with both bounds, so a plain "too small or too large" test would let it
    // through.
    const struct {
        bool pixels;
        double width, height;
    } cases[] = {
        {true, 0, 400},     {true, -640, 400}, {true, 640, 1e9}, {true, nan, 400},  {true, 640, inf},
        {true, -inf, 400},  {true, 119, 400},  {true, 640, 8001},
        {false, 0, 60},     {false, -85, 60},  {false, 85, 1e9}, {false, 85, nan},  {false, inf, 60},
        {false, 29, 60},    {false, 85, 601},
    };
    for (const auto& c : cases) {
        std::string why;
        const bool made = c.pixels ? PageSize::pixels(c.width, c.height, &why).has_value()
                                   : PageSize::millimetres(c.width, c.height, &why).has_value();
        EXPECT_FALSE(made) << c.width << " x " << c.height;
        EXPECT_NE(why.find(c.pixels ? "from 120 to 8000 pixels" : "from 30 to 600 mm"), std::string::npos) << why;
    }
    const std::optional<PageSize> column = PageSize::millimetres(85, 60);
    ASSERT_TRUE(column);
    // Millimetres become points of 1/72 inch, and pngScale raises those to 300 pixels an inch: 60
    // mm is 170.08 points or 708.66 pixels.
    EXPECT_NEAR(column->width, 85 / 25.4 * 72, 1e-9);
    EXPECT_NEAR(column->height * column->pngScale, 60 / 25.4 * 300, 1e-9);
}

TEST(BeamFigure, CurvesOfEverySampleAtTheClosedFormRadiiWithRoundTicksFromZero)
{
    for (bool diameter : {false, true}) {
        PlotFigure::Request r = request(PlotFigure::What::beam);
        r.diameter = diameter;
        const Figure f = make(r);
        const double factor = diameter ? 2.0 : 1.0;
        const std::vector<std::string> y = labels(f, "tick label y");
        // Fatal, because y[0] and y[1] are indexed below.
        ASSERT_GE(y.size(), 3u);
        EXPECT_EQ(std::stod(y.front()), 0.0);
        // The top tick is the first round number at or above the largest radius.
        const double top = std::stod(y.back());
        const double step = std::stod(y[1]) - std::stod(y[0]);
        EXPECT_GE(top, kWMirror * factor);
        // One step less must fall short of the largest radius, which rules out a spare interval on
        // top. If the step were 0.05, a top of 0.30 would pass, as 0.25 is below 0.260264, but
        // 0.35 would not.
        EXPECT_LT(top - step, kWMirror * factor);
        EXPECT_EQ(labels(f, "tick label x").front(), "0");
        EXPECT_EQ(labels(f, "tick label x").back(), "100");
        EXPECT_EQ(labels(f, "title x"), std::vector<std::string>{"z (mm)"});
        EXPECT_EQ(labels(f, "title y"), std::vector<std::string>{diameter ? "2w (mm)" : "w (mm)"});

        for (const char* plane : {"curve x", "curve y"}) {
            // One path per plane, a point per sample: 100 mm at the 0.1 mm step.
            const std::vector<const Figure::Path*> curve = f.paths(plane);
            ASSERT_EQ(curve.size(), 1u) << plane;
            const std::vector<Figure::Point>& pts = curve[0]->points;
            // 1000 steps make 1001 points with both ends; the upper limit leaves room for a few
            // extra samples.
            EXPECT_GE(pts.size(), 1000u);
            EXPECT_LE(pts.size(), 1010u);
            // The curve runs in the order of the elements, so its first point is at the flat
            // mirror, where the waist is, and its last at the curved one.
            EXPECT_NEAR(yValue(f, pts.front().y), kW0 * factor, 1e-4 * factor) << plane;
            EXPECT_NEAR(yValue(f, pts.back().y), kWMirror * factor, 1e-4 * factor) << plane;
        }
        // Both mirrors named along the top, above the frame.
        const Frame frame = frameOf(f);
        const std::vector<const Figure::Text*> names = f.texts("element");
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0]->text, "HR");
        EXPECT_EQ(names[1]->text, "OC");
        for (const Figure::Text* t : names)
            EXPECT_LE(t->at.y, frame.top);
    }
}

TEST(BeamFigure, LegendNamesThePlanesWhereNoCurvePasses)
{
    const Figure f = make(request(PlotFigure::What::beam));
    EXPECT_EQ(labels(f, "legend"), (std::vector<std::string>{"x plane", "y plane"}));
    // The legend's strokes span its width; no curve point lies in the box
    // they and the rows of text cover.
    const std::vector<const Figure::Path*> strokes = f.paths("legend");
    ASSERT_EQ(strokes.size(), 2u);
    const std::vector<const Figure::Text*> texts = f.texts("legend");
    const double left = strokes[0]->points[0].x;
    // The width of the label is estimated as four times its text size, enough to span the seven
    // characters of "x plane". Only the sampled points are tested against the box, not the
    // segments between them, which suffices because the samples are so dense.
    const double right = texts[0]->at.x + 4 * texts[0]->size;
    const double top = strokes[0]->points[0].y - texts[0]->size;
    const double bottom = strokes[1]->points[0].y + texts[0]->size;
    for (const char* plane : {"curve x", "curve y"})
        for (const Figure::Point& p : f.paths(plane).at(0)->points)
            EXPECT_FALSE(p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) << plane;
}

TEST(DiagramFigure, OneImageOfTheStableCellsAndTheDesignMarked)
{
    PlotFigure::Request r = request(PlotFigure::What::diagram);
    // The cell arithmetic in stableAt has this 200 written into it, so the two must change
    // together.
    r.mapSize = 200;
    const Figure f = make(r);
    std::vector<const Figure::Image*> images;
    for (const Figure::Item& item : f.items())
        if (const auto* image = std::get_if<Figure::Image>(&item))
            images.push_back(image);
    ASSERT_EQ(images.size(), 1u);
    const Figure::Image& map = *images[0];
    EXPECT_EQ(map.columns, 200);
    EXPECT_EQ(map.rows, 200);
    // d from 50 to 150 mm along x, R from 100 to 300 mm along y, rows from
    // the top: stable where d < R.
    auto stableAt = [&](double d, double R) {
        // For d = 60 and R = 250 this gives column 20 and row 199 - 150 = 49. The upper ends of
        // the ranges, d = 150 and R = 300, would fall one cell outside the map.
        const int i = static_cast<int>((d - 50.0) / 100.0 * 200);
        const int j = 199 - static_cast<int>((R - 100.0) / 200.0 * 200);
        // Each cell takes three bytes, of which only the first, red, is read: full red counts as
        // unstable, which includes white.
        return map.rgb[(static_cast<std::size_t>(j) * 200 + static_cast<std::size_t>(i)) * 3] != 255;
    };
    EXPECT_TRUE(stableAt(60, 250));
    EXPECT_TRUE(stableAt(140, 160));
    // This point also catches a map drawn upside down: mirrored, it would land near R = 280, where
    // the resonator is stable.
    EXPECT_FALSE(stableAt(140, 120));
    EXPECT_FALSE(stableAt(110, 101));
    EXPECT_EQ(labels(f, "title x"), std::vector<std::string>{"Cavity:d (mm)"});
    EXPECT_EQ(labels(f, "title y"), std::vector<std::string>{"OC:ROC (mm)"});
    EXPECT_EQ(labels(f, "tick label x"), (std::vector<std::string>{"60", "80", "100", "120", "140"}));
    // The design (d = 100, R = 200) at the middle of the frame.
    const Frame frame = frameOf(f);
    const std::vector<const Figure::Path*> mark = f.paths("current");
    ASSERT_FALSE(mark.empty());
    // The mean of the points is the centre of the mark only while they lie evenly around it; a
    // repeated closing point would shift it.
    double cx = 0, cy = 0;
    for (const Figure::Point& p : mark[0]->points) {
        cx += p.x / mark[0]->points.size();
        cy += p.y / mark[0]->points.size();
    }
    EXPECT_NEAR(cx, (frame.left + frame.right) / 2, 1e-6);
    EXPECT_NEAR(cy, (frame.top + frame.bottom) / 2, 1e-6);

    const std::string svg = render(f, FigureWriter::Format::svg);
    expectWellFormed(svg);
    // The map must stay a single embedded image and not turn into 40,000 separate cells.
    EXPECT_EQ(count(svg, "<image"), 1u);
}

TEST(ParameterFigure, HalfTraceOfTheSweepBetweenTheBoundsOfStability)
{
    PlotFigure::Request r = request(PlotFigure::What::parameter);
    r.parameter = "Cavity:d";
    r.from = 0.0;
    r.to = 200.0;
    // Here steps counts points, both ends included: 201 points over 200 mm are 1 mm apart, so
    // points[50] below is d = 50, where 1 - 2 * 50 / 200 = 0.5.
    r.steps = 201;
    r.quantity = ParameterFigure::Quantity::halfTrace;
    const Figure f = make(r);
    EXPECT_EQ(labels(f, "title x"), std::vector<std::string>{"Cavity:d (mm)"});
    EXPECT_EQ(f.paths("stability bound").size(), 2u);
    for (const char* plane : {"curve x", "curve y"}) {
        const std::vector<const Figure::Path*> curve = f.paths(plane);
        ASSERT_EQ(curve.size(), 1u);
        ASSERT_EQ(curve[0]->points.size(), 201u);
        // 1 - 2 d / R from 1 at d = 0 to -1 at d = R.
        EXPECT_NEAR(yValue(f, curve[0]->points.front().y), 1.0, 1e-9);
        EXPECT_NEAR(yValue(f, curve[0]->points[50].y), 0.5, 1e-9);
        EXPECT_NEAR(yValue(f, curve[0]->points.back().y), -1.0, 1e-9);
    }
}

// The type is written ::Setup because GoogleTest's Test base class has a member named Setup that
// hides it inside a test body.
TEST(PlotFigure, RefusesWhatTheDesignCannotShow)
{
    ::Setup unstable = halfSymmetric();
    // With d = 300 and R = 200 the half trace is 1 - 3 = -2, outside the stable range from -1 to
    // 1.
    unstable.elements[1].parameters[0].value = 300.0;
    ::Setup noDiagram = halfSymmetric();
    noDiagram.diagram.reset();
    PlotFigure::Request badParam = request(PlotFigure::What::parameter);
    badParam.parameter = "Cavity:x";
    badParam.from = 0;
    badParam.to = 1;
    PlotFigure::Request emptyRange = request(PlotFigure::What::parameter);
    emptyRange.parameter = "Cavity:d";
    emptyRange.from = emptyRange.to = 5;
    PlotFigure::Request nanRange = emptyRange;
    // NaN differs from 5 and so passes a check for different ends; it has to be refused for not
    // being finite.
    nanRange.to = std::nan("");
    const struct {
        ::Setup setup;
        PlotFigure::Request request;
        const char* says;
    } cases[] = {
        {unstable, request(PlotFigure::What::beam), "not stable"},
        {noDiagram, request(PlotFigure::What::diagram), "no stability diagram"},
        {halfSymmetric(), badParam, "no parameter 'x'"},
        {halfSymmetric(), emptyRange, "two different finite numbers"},
        {halfSymmetric(), nanRange, "two different finite numbers"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(PlotFigure::make(c.setup, c.request, &why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(FigureWriter, SvgPdfAndPngOfTheBeamPlot)
{
    const Figure f = make(request(PlotFigure::What::beam, 640, 400));

    const std::string svg = render(f, FigureWriter::Format::svg);
    expectWellFormed(svg);
    // Each curve is one path element of about a segment per sample (cairo
    // merges the segments that continue each other in a straight line).
    std::size_t long_paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
        const std::string element = svg.substr(at, svg.find('>', at) - at);
        // The threshold of 700 sits below the roughly 1000 segments sampled, to allow for merging,
        // yet far above what a frame or a letter needs, so only the two curves count.
        if (count(element, " L ") >= 700)
            ++long_paths;
    }
    EXPECT_EQ(long_paths, 2u);

    const std::string pdf = render(f, FigureWriter::Format::pdf);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // The character after the name is part of each pattern so that the page tree's "/Type /Pages"
    // is not counted as a page.
    EXPECT_EQ(count(pdf, "/Type /Page\n") + count(pdf, "/Type /Page ") + count(pdf, "/Type /Page>"), 1u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);

    EXPECT_EQ(pngSize(render(f, FigureWriter::Format::png, 1.0)), std::make_pair(640u, 400u));
    EXPECT_EQ(pngSize(render(f, FigureWriter::Format::png, 2.0)), std::make_pair(1280u, 800u));
    const std::optional<PageSize> column = PageSize::millimetres(85, 60);
    PlotFigure::Request printed = request(PlotFigure::What::beam);
    printed.page = *column;
    // 85 by 60 mm at 300 pixels an inch is 1003.94 by 708.66, which comes out as 1004 by 709 whole
    // pixels.
    EXPECT_EQ(pngSize(render(make(printed), FigureWriter::Format::png, column->pngScale)),
              std::make_pair(1004u, 709u));
}

TEST(FigureWriter, FormatFromTheExtensionAndNoPictureOfNoSize)
{
    // The extension is matched without regard to case and must belong to the file name itself: the
    // dot in "dir.svg/plot" is the folder's.
    EXPECT_EQ(FigureWriter::formatOf("a/b.SVG"), FigureWriter::Format::svg);
    EXPECT_EQ(FigureWriter::formatOf("plot.pdf"), FigureWriter::Format::pdf);
    EXPECT_EQ(FigureWriter::formatOf("plot.Png"), FigureWriter::Format::png);
    for (const char* name : {"plot", "plot.jpg", "dir.svg/plot", ""})
        EXPECT_FALSE(FigureWriter::formatOf(name)) << name;
    std::string bytes, why;
    for (double side : {0.0, -1.0, std::nan("")})
        EXPECT_FALSE(FigureWriter::render(Figure(side, 100), FigureWriter::Format::svg, 1.0, bytes, &why));
    // 100 units at a scale of 1e6 would be 1e8 pixels a side, which must be refused with a reason.
    EXPECT_FALSE(FigureWriter::render(Figure(100, 100), FigureWriter::Format::png, 1e6, bytes, &why));
    EXPECT_NE(why.find("pixels a side"), std::string::npos) << why;
}

}  // namespace
