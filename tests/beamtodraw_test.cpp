// The one rule by which every front end decides whether a design has a beam
// to sample and draw, on designs whose stability follows from closed forms.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamtodraw.h"
#include "lib/design/setup.h"
#include "tests/testsupport.h"

namespace {

using Lack = BeamToDraw::Lack;
using Design = ::Setup;  // gtest's own Setup member would hide the class in test bodies

using testsupport::element;
using testsupport::planoConcave;

// A beam of waist w (mm) entering 100 mm of free space; w = 0 has no real
// radius.
Design openPath(std::optional<double> wx, std::optional<double> wy)
{
    Design s;
    s.configuration = BeamPath::open;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::propagation, "Gap", {{"d", 100.0}})};
    if (wx && wy)
        s.initialBeam = Design::InitialBeam{{*wx, INFINITY, 1.0}, {*wy, INFINITY, 1.0}};
    return s;
}

TEST(BeamToDraw, DesignsAndWhatStandsBetweenThemAndABeam)
{
    // Two flat end mirrors 0 mm apart: the round trip is the unit matrix.
    Design touching;
    touching.wavelength = 1.064;
    touching.elements = {element(MatrixGenerator::flatEndMirror, "M1"),
                         element(MatrixGenerator::propagation, "Gap", {{"d", 0.0}}),
                         element(MatrixGenerator::flatEndMirror, "M2")};
    struct Case {
        const char* what;
        Design design;
        Lack lack;
        bool x, y;  // the planes drawn
    };
    const Case cases[] = {
        {"stable cavity, g = 0.6", planoConcave(100, 250), Lack::none, true, true},
        {"unstable cavity, g = -0.2", planoConcave(300, 250), Lack::stability, false, false},
        {"edge of stability, g = 0: sampled, neither plane drawn", planoConcave(250, 250), Lack::none,
         false, false},
        {"degenerate cavity", touching, Lack::degenerate, false, false},
        {"open path without initial beam", openPath(std::nullopt, std::nullopt), Lack::initialBeam, false,
         false},
        {"open path with an initial beam", openPath(0.5, 0.25), Lack::none, true, true},
        {"open path, no real radius in y: x alone is drawn", openPath(0.5, 0.0), Lack::none, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(c.design, &why);
        ASSERT_TRUE(a) << why;
        EXPECT_EQ(BeamToDraw::lack(*a), c.lack);
        if (c.lack == Lack::none) {
            EXPECT_EQ(BeamToDraw::drawn(*a, 0), c.x);
            EXPECT_EQ(BeamToDraw::drawn(*a, 1), c.y);
        }
    }
}

TEST(BeamToDraw, NoWavelengthComesFirst)
{
    // The window analyses with the wavelength 0 when its field holds none.
    std::optional<BeamAnalysis> a = AnalysisReport::analyse(planoConcave(100, 250));
    ASSERT_TRUE(a);
    for (double lambda : {0.0, -1e-3, double(NAN), double(INFINITY)}) {
        a->wavelength = lambda;
        EXPECT_EQ(BeamToDraw::lack(*a), Lack::invalidWavelength) << lambda;
    }
}

}  // namespace
