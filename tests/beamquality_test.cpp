// Beams with M^2: an open path's initial beam followed as its embedded
// Gaussian, shown with the real radius W = M w.
//
// A collimated real beam of waist radius W0 and beam quality M^2 on a thin
// lens of focal length f behaves as a Gaussian of wavelength M^2 lambda:
// its Rayleigh range is zR = pi W0^2 / (M^2 lambda) (that of q, the
// embedded beam of radius W0 / M), and behind the lens it has its waist at
//   d   = f / (1 + (f / zR)^2),
//   W0' = W0 (f / zR) / sqrt(1 + (f / zR)^2),
// with the Rayleigh range pi W0'^2 / (M^2 lambda) there.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/propagation.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = HUGE_VAL;

::Setup focusedBeam(double m2x, double m2y)
{
    ::Setup s;
    s.configuration = BeamPath::open;
    s.wavelength = 1.064;
    ::Setup::InitialBeam b;
    b.x = {1.0, kInf, m2x};
    b.y = {1.0, kInf, m2y};
    s.initialBeam = b;
    s.elements = {
        {MatrixGenerator::lens, "L", {{"f", 200}}},
        {MatrixGenerator::propagation, "Gap", {{"d", 400}}},
    };
    return s;
}

TEST(BeamQuality, CollimatedBeamFocusedByAThinLens)
{
    const double lambda = 1.064e-3;  // mm
    const double w0 = 1.0, f = 200.0;
    for (double m2 : {1.0, 4.0, 12.5}) {
        SCOPED_TRACE(m2);
        const double zR = kPi * w0 * w0 / (m2 * lambda);
        const double ratio = f / zR;
        const double d = f / (1.0 + ratio * ratio);
        const double w0Focus = w0 * ratio / std::sqrt(1.0 + ratio * ratio);
        const double zRFocus = kPi * w0Focus * w0Focus / (m2 * lambda);

        // x carries M^2, y is the ideal Gaussian of the same radius.
        const ::Setup s = focusedBeam(m2, 1.0);
        std::string why;
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s, &why);
        ASSERT_TRUE(a) << why;
        EXPECT_EQ(a->x.m2, m2);
        EXPECT_EQ(a->y.m2, 1.0);
        // The typed radius is the real one.
        ASSERT_TRUE(a->x.beam());
        EXPECT_NEAR(a->x.beam()->w, w0, 1e-12);
        EXPECT_EQ(a->x.beam()->R, kInf);
        EXPECT_NEAR(a->reading(a->elements[0].qIn[0], Q::x)->w, w0, 1e-12);

        ASSERT_EQ(a->elements[1].waists[0].size(), 1u);
        const BeamAnalysis::Waist& waist = a->elements[1].waists[0][0];
        EXPECT_NEAR(waist.z, d, 1e-9 * d);
        EXPECT_NEAR(waist.w, w0Focus, 1e-9 * w0Focus);
        EXPECT_NEAR(waist.rayleighRange, zRFocus, 1e-9 * zRFocus);
        // The ideal Gaussian of y focuses M times tighter at its own place.
        if (m2 > 1.0) {
            ASSERT_EQ(a->elements[1].waists[1].size(), 1u);
            EXPECT_LT(a->elements[1].waists[1][0].w, waist.w);
        }

        // The sampled beam shows the same real radius.
        std::unique_ptr<BeamPath> path = s.toPath();
        Propagation sampler;
        sampler.setBeamPath(path.get());
        sampler.setM2(a->x.m2, a->y.m2);
        sampler.setStepSize(0.01);
        sampler.run(*a->x.q, *a->y.q, Q::undefined);
        EXPECT_NEAR(sampler.getSampleReading(0u, Q::x)->w, w0, 1e-12);
        EXPECT_NEAR(sampler.minwValue(Q::x), w0Focus, 1e-6 * w0Focus);

        // The report names M^2 only where it is not 1.
        const nlohmann::ordered_json report = AnalysisReport::toJson(s, *a);
        EXPECT_EQ(report["planes"]["x"].contains("m2"), m2 != 1.0);
        EXPECT_FALSE(report["planes"]["y"].contains("m2"));
        EXPECT_NEAR(report["elements"][1]["waists"]["x"]["w_mm"].get<double>(), w0Focus, 1e-9 * w0Focus);
    }
}

TEST(BeamQuality, CavityEigenModesStayIdealGaussians)
{
    ::Setup s = focusedBeam(4.0, 9.0);
    s.configuration = BeamPath::cavity;
    s.elements = {
        {MatrixGenerator::flatEndMirror, "M1", {}},
        {MatrixGenerator::propagation, "Gap", {{"d", 100}}},
        {MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 400}}},
    };
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->x.m2, 1.0);
    EXPECT_EQ(a->y.m2, 1.0);
    // Half-symmetric: w0^2 = (lambda / pi) sqrt(L (R - L)) on the flat mirror.
    const double w0 = std::sqrt(1.064e-3 / kPi * std::sqrt(100.0 * 300.0));
    EXPECT_NEAR(a->x.beam()->w, w0, 1e-12);
}

TEST(BeamQuality, SetupFilesCarryM2OnlyWhereItIsNotOne)
{
    ::Setup s = focusedBeam(4.0, 1.0);
    const std::string text = SetupFile::write(s);
    EXPECT_NE(text.find("\"m2\": 4.0"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"m2\": 1"), std::string::npos) << text;
    const SetupFile::ReadResult back = SetupFile::parse(text, "beam.quon");
    ASSERT_TRUE(back) << back.message;
    EXPECT_TRUE(*back.setup == s);
    EXPECT_EQ(back.setup->initialBeam->y.m2, 1.0);

    // No real beam is better than an ideal Gaussian.
    const std::string head = R"({"quon_setup": 1, "configuration": "open", "wavelength_um": 1, "elements": [],
        "initial_beam": {"y": {"w_mm": 1, "R_mm": "inf"}, "x": {"w_mm": 1, "R_mm": "inf", "m2": )";
    for (const char* bad : {"0.5", "0", "-4", "\"nan\"", "\"inf\""}) {
        SCOPED_TRACE(bad);
        const SetupFile::ReadResult r = SetupFile::parse(head + bad + "}}}", "bad.quon");
        EXPECT_FALSE(r);
        EXPECT_NE(r.message.find("\"m2\" must be a finite number of at least 1"), std::string::npos) << r.message;
    }
}

} // namespace
