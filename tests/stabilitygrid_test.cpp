// The threaded map against the window's Stability, cell by cell, for several
// thread counts, on sweeps that take each of its ways of forming matrices,
// and on a cavity whose grid puts many points exactly on the stability edge.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/referencecavity.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/stabilitygrid.h"

namespace {

// Inside a test body gtest's own Setup member would hide the class.
using Design = ::Setup;

Design::Element element(MatrixGenerator::type kind, std::vector<Design::Parameter> parameters = {})
{
    return Design::Element{kind, "", std::move(parameters)};
}

// Flat end mirror, d, curved end mirror ROC: stable exactly for
// 0 <= d <= ROC, and with round values the grid hits both edges.
Design planoConcave()
{
    Design s;
    s.elements = {element(MatrixGenerator::flatEndMirror),
                  element(MatrixGenerator::propagation, {{"d", 100.0}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 100.0}})};
    return s;
}

// Two mirrors of 100 mm radius 95 mm apart: near the confocal point many
// cells lie within rounding of the edge, where only the window's grouping
// of the products gives the window's marks.
Design nearConfocal()
{
    Design s;
    s.elements = {element(MatrixGenerator::curvedEndMirror, {{"ROC", 100.0}}),
                  element(MatrixGenerator::propagation, {{"d", 95.0}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 100.0}})};
    return s;
}

Design reference(BeamPath::configuration configuration = BeamPath::cavity)
{
    Design s = Design::fromPath(*referencecavity::makeShort());
    s.configuration = configuration;
    return s;
}

// A lens pair with a curved interface, whose tilts the element rewrites.
Design withInterface()
{
    Design s;
    s.elements = {element(MatrixGenerator::flatEndMirror),
                  element(MatrixGenerator::propagation, {{"d", 50.0}}),
                  element(MatrixGenerator::curvedInterface),
                  element(MatrixGenerator::propagation, {{"d", 30.0}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 150.0}})};
    s.nameUnnamed();
    return s;
}

// A glass slab with a numerical element of A != D in it between the
// mirrors: both are crossed backwards on the return pass.
Design withSlab()
{
    Design s;
    s.elements = {element(MatrixGenerator::flatEndMirror),
                  element(MatrixGenerator::propagation, {{"d", 80.0}}),
                  element(MatrixGenerator::flatInterface, {{"nIn", 1.0}, {"nOut", 1.5}}),
                  element(MatrixGenerator::numerical, {{"A", 1.1}, {"B", 3.0}, {"C", -0.004}, {"D", 0.6}}),
                  element(MatrixGenerator::propagation, {{"d", 10.0}}),
                  element(MatrixGenerator::flatInterface, {{"nIn", 1.5}, {"nOut", 1.0}}),
                  element(MatrixGenerator::propagation, {{"d", 60.0}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 250.0}})};
    return s;
}

ParameterRef ref(const Design& s, const std::string& text)
{
    std::string message;
    const std::optional<ParameterRef> r = ParameterRef::resolve(s, text, &message);
    EXPECT_TRUE(r) << message;
    return r.value_or(ParameterRef());
}

TEST(StabilityGridTest, MarksAsTheWindowsMapForEveryThreadCount)
{
    struct Case {
        const char* what;
        Design setup;
        const char* x;
        const char* y;
        double xWidth, yWidth;
        int nx, ny;
        Q::beamPlane_ plane;
    };
    const Design interface = withInterface();
    const std::string thetax = interface.elements[2].name + ":ThetaX";
    const std::string thetay = interface.elements[2].name + ":ThetaY";
    const std::string radius = interface.elements[2].name + ":R";
    const Case cases[] = {
        {"edges of stability on grid points", planoConcave(), "1:d", "2:ROC", 200, 200, 40, 40, Q::undefined},
        // Steps of 0.1 summed from different starts: d = ROC in exact
        // arithmetic lands on either side of the edge, as the additions round.
        {"the window's rounding of the grid values", planoConcave(), "1:d", "2:ROC", 1.0, 2.0, 10, 20, Q::x},
        {"the window's rounding, many rows", planoConcave(), "1:d", "2:ROC", 1.3, 2.9, 13, 290, Q::x},
        {"near confocal, the window's size", nearConfocal(), "1:d", "2:ROC", 50, 50, 300, 300, Q::undefined},
        {"reference cavity, both planes", reference(), "1:d", "2:f", 100, 100, 61, 47, Q::undefined},
        {"x plane alone", reference(), "1:d", "2:f", 100, 100, 30, 31, Q::x},
        {"y plane alone", reference(), "1:d", "2:f", 100, 100, 30, 31, Q::y},
        {"both on one element", reference(), "2:thetax", "2:f", 1.0, 100, 25, 33, Q::undefined},
        {"x after y along the path", reference(), "5:d", "1:d", 80, 150, 21, 19, Q::undefined},
        {"ring", reference(BeamPath::ring), "3:d", "6:ROC", 100, 300, 17, 23, Q::undefined},
        {"one parameter on both axes", reference(), "1:d", "1:d", 100, 50, 12, 13, Q::undefined},
        {"a tilt the element rewrites", interface, thetax.c_str(), thetay.c_str(), 1.0, 1.0, 15, 16, Q::undefined},
        {"curved interface radius", interface, radius.c_str(), "1:d", 200, 60, 15, 16, Q::undefined},
        {"slab: numerical A and interface nOut", withSlab(), "3:A", "2:nOut", 0.8, 1.6, 31, 29, Q::undefined},
        {"slab: interface nIn and numerical C", withSlab(), "5:nIn", "3:C", 1.6, 0.02, 27, 33, Q::undefined},
        {"many chunks of rows", reference(), "1:d", "2:f", 100, 100, 3, 5001, Q::undefined},
        {"one cell", reference(), "1:d", "2:f", 100, 100, 1, 1, Q::undefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StabilityGrid::Request request;
        request.x = ref(c.setup, c.x);
        request.y = ref(c.setup, c.y);
        request.xWidth = c.xWidth;
        request.yWidth = c.yWidth;
        request.nx = c.nx;
        request.ny = c.ny;
        request.plane = c.plane;

        std::unique_ptr<BeamPath> path = c.setup.toPath();
        ASSERT_TRUE(path);
        Stability window(c.nx, c.ny);
        window.set(request.x.in(*path), request.y.in(*path), c.xWidth, c.yWidth, path.get());
        window.generate(c.plane);

        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            request.threads = threads;
            std::string message;
            const std::optional<StabilityGrid::Result> grid = StabilityGrid::compute(c.setup, request, &message);
            ASSERT_TRUE(grid) << message;
            ASSERT_EQ(grid->stable.size(), static_cast<std::size_t>(c.nx) * c.ny);
            long differ = 0;
            for (int i = 0; i < c.nx; ++i)
                for (int j = 0; j < c.ny; ++j)
                    differ += grid->at(i, j) != window.getResult(i, j);
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(grid->xFrom, window.getXValue(0.0));
            EXPECT_EQ(grid->xTo, window.getXValue(1.0));
            EXPECT_EQ(grid->yFrom, window.getYValue(0.0));
            EXPECT_EQ(grid->yTo, window.getYValue(1.0));
            EXPECT_EQ(grid->xValues.front(), grid->xFrom);
        }

        // The window takes a grid's marks into its own map (its picture, the
        // clicks and the hover read them there), transposed to its layout.
        request.threads = 2;
        const std::optional<StabilityGrid::Result> grid = StabilityGrid::compute(c.setup, request);
        ASSERT_TRUE(grid);
        std::unique_ptr<BeamPath> other = c.setup.toPath();
        Stability adopted(c.nx, c.ny);
        adopted.set(request.x.in(*other), request.y.in(*other), c.xWidth, c.yWidth, other.get());
        ASSERT_TRUE(adopted.adopt(grid->stable, grid->nx, grid->ny));
        long differ = 0;
        for (int i = 0; i < c.nx; ++i)
            for (int j = 0; j < c.ny; ++j)
                differ += adopted.getResult(i, j) != window.getResult(i, j);
        EXPECT_EQ(differ, 0);
        EXPECT_FALSE(adopted.adopt(grid->stable, grid->nx, grid->ny)) << "the cells are computed";
        Stability transposed(c.ny, c.nx);
        EXPECT_EQ(transposed.adopt(grid->stable, grid->nx, grid->ny), c.nx == c.ny);
        // Refused marks leave the map as it was: it can still sweep itself.
        std::unique_ptr<BeamPath> third = c.setup.toPath();
        Stability refused(c.nx, c.ny);
        refused.set(request.x.in(*third), request.y.in(*third), c.xWidth, c.yWidth, third.get());
        std::vector<unsigned char> oneCellMore = grid->stable;
        oneCellMore.push_back(0);
        EXPECT_FALSE(refused.adopt(oneCellMore, grid->nx, grid->ny));
        refused.generate(c.plane);
        differ = 0;
        for (int i = 0; i < c.nx; ++i)
            for (int j = 0; j < c.ny; ++j)
                differ += refused.getResult(i, j) != window.getResult(i, j);
        EXPECT_EQ(differ, 0);
    }
}

TEST(StabilityGridTest, EdgeCellsOfThePlanoConcaveCavity)
{
    // d from 0 to 190 in steps of 10 against ROC 100: stable exactly where
    // 0 <= d <= 100, both ends included.
    Design s = planoConcave();
    StabilityGrid::Request request;
    request.x = ref(s, "1:d");
    request.y = ref(s, "2:ROC");
    request.xWidth = 200;
    request.yWidth = 2;
    request.nx = 20;
    request.ny = 2;  // ROC 99 and 100
    request.threads = 2;
    const std::optional<StabilityGrid::Result> grid = StabilityGrid::compute(s, request);
    ASSERT_TRUE(grid);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const double d = grid->xValues[static_cast<std::size_t>(i)];
            const double roc = grid->yValues[static_cast<std::size_t>(j)];
            EXPECT_EQ(grid->at(i, j), d >= 0 && d <= roc) << "d " << d << ", ROC " << roc;
        }
}

TEST(StabilityGridTest, RefusesWhatTheWindowCannotDraw)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double xWidth;
        int nx, ny;
        BeamPath::configuration configuration;
        std::size_t element;
        const char* message;
    };
    const Case cases[] = {
        {"zero width", 0.0, 10, 10, BeamPath::cavity, 1, "width"},
        {"negative width", -5.0, 10, 10, BeamPath::cavity, 1, "width"},
        {"infinite width", inf, 10, 10, BeamPath::cavity, 1, "width"},
        {"not-a-number width", std::nan(""), 10, 10, BeamPath::cavity, 1, "width"},
        {"no columns", 10, 0, 10, BeamPath::cavity, 1, "at least one"},
        {"negative rows", 10, 10, -1, BeamPath::cavity, 1, "at least one"},
        {"over the cell limit", 10, 5000, 5000, BeamPath::cavity, 1, "larger than"},
        {"open path", 10, 10, 10, BeamPath::open, 1, "open path"},
        {"element out of range", 10, 10, 10, BeamPath::cavity, 9, "no parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design s = planoConcave();
        s.configuration = c.configuration;
        StabilityGrid::Request request;
        request.x = ref(s, "1:d");
        request.x.element = c.element;
        request.y = ref(s, "2:ROC");
        request.xWidth = c.xWidth;
        request.nx = c.nx;
        request.ny = c.ny;
        std::string message;
        EXPECT_FALSE(StabilityGrid::compute(s, request, &message));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A map no longer wanted: once its flag is set no thread takes another
// chunk and the answer is none; a flag left clear changes no mark.
TEST(StabilityGridTest, ACancelledMapEndsWithoutOne)
{
    Design s = planoConcave();
    StabilityGrid::Request request;
    request.x = ref(s, "1:d");
    request.y = ref(s, "2:ROC");
    request.xWidth = 200;
    request.yWidth = 50;
    request.nx = 300;
    request.ny = 300;
    request.threads = 2;
    const std::optional<StabilityGrid::Result> plain = StabilityGrid::compute(s, request);
    ASSERT_TRUE(plain);

    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    const std::optional<StabilityGrid::Result> wanted = StabilityGrid::compute(s, request);
    ASSERT_TRUE(wanted);
    EXPECT_EQ(wanted->stable, plain->stable);

    cancel = true;
    std::string message;
    EXPECT_FALSE(StabilityGrid::compute(s, request, &message));
    EXPECT_NE(message.find("cancelled"), std::string::npos) << message;
}

} // namespace
