// The report document against the analysis it is made from, number by
// number and bit by bit, and against closed forms of a plano-concave cavity
// and a free Gaussian beam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "lib/analysis/analysisreport.h"
#include "lib/design/setup.h"

namespace {

// Inside a test body gtest's own Setup member would hide the class.
using Design = ::Setup;

using Json = nlohmann::ordered_json;

// Parameters are taken by value and moved into the element; a flat mirror, which needs none, uses
// the empty default.
Design::Element element(MatrixGenerator::type kind, std::vector<Design::Parameter> parameters = {})
{
    return Design::Element{kind, "", std::move(parameters)};
}

// Flat end mirror, d, curved end mirror ROC: g = 1 - d/ROC, (A+D)/2 = 2g - 1,
// waist on the flat mirror w0^2 = lambda/pi sqrt(d (ROC - d)).
Design planoConcave(double d, double roc, double um)
{
    // The configuration stays at the default of Setup, so a caller wanting another one, such as
    // the ring case, sets it on the returned copy.
    Design s;
    s.wavelength = um;
    s.elements = {element(MatrixGenerator::flatEndMirror),
                  element(MatrixGenerator::propagation, {{"d", d}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", roc}})};
    return s;
}

// A waist w0 entering free space d: w(d) = w0 sqrt(1 + (d/zR)^2), zR = pi w0^2/lambda.
Design freeBeam(double w0, double d, double um)
{
    Design s;
    s.configuration = BeamPath::open;
    s.wavelength = um;
    // An infinite radius of curvature is a plane wavefront, so the waist lies exactly at the
    // entrance of the free space, in both planes.
    s.initialBeam = Design::InitialBeam{{w0, std::numeric_limits<double>::infinity()},
                                       {w0, std::numeric_limits<double>::infinity()}};
    s.elements = {element(MatrixGenerator::propagation, {{"d", d}})};
    return s;
}

// Strict comparison of a JSON value with a double. JSON has no literal for infinities or
// not-a-number, so those must appear as the strings "inf", "-inf" and "nan".
bool sameBits(const Json& j, double v)
{
    if (!std::isfinite(v))
        return j == (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf");
    // get<double>() throws on a string or null; returning false turns that into an ordinary failed
    // expectation.
    if (!j.is_number())
        return false;
    const double got = j.get<double>();
    // Comparing bytes rather than using == admits no tolerance and also tells -0.0 from 0.0.
    return std::memcmp(&got, &v, sizeof v) == 0;
}

// A beam parameter without a real, positive radius (Im q = 0 on the edge of
// stability, not-a-number parts) is no beam: null. A wavefront plane to
// 1e-10 of |q| is "inf", whatever rounding left in Re q.
void expectBeam(const Json& j, const std::optional<Q>& q)
{
    // Written as !(w > 0) rather than w <= 0 so that a not-a-number radius is caught too.
    if (!q || !(q->w() > 0.0) || !std::isfinite(q->w()) || !std::isfinite(q->Real())) {
        EXPECT_TRUE(j.is_null());
        return;
    }
    // A fatal assertion leaves only this helper; the calling test goes on with its next check.
    ASSERT_TRUE(j.is_object());
    EXPECT_TRUE(sameBits(j["w_mm"], q->w()));
    // The bound is relative: with |q| = 100 mm, a Re q of up to 1e-8 mm still counts as plane.
    if (std::fabs(q->Real()) <= 1e-10 * std::hypot(q->Real(), q->Imag()))
        EXPECT_EQ(j["R_mm"], "inf");
    else
        EXPECT_TRUE(sameBits(j["R_mm"], q->R()));
}

TEST(AnalysisReportTest, DocumentCarriesTheAnalysisBitForBit)
{
    struct Case {
        const char* what;
        Design setup;
    };
    Design ring = planoConcave(100, 200, 1.064);
    ring.configuration = BeamPath::ring;
    // The first three cavities straddle the stability limit: d = 100, 300 and 200 with ROC = 200
    // give g = 0.5, -0.5 and 0, hence half traces of 0, -2 and -1.
    const Case cases[] = {
        {"stable plano-concave", planoConcave(100, 200, 1.064)},
        {"unstable plano-concave: no beams", planoConcave(300, 200, 1.064)},
        {"on the edge, d = ROC", planoConcave(200, 200, 1.0)},
        {"ring", ring},
        {"free beam", freeBeam(0.5, 1000, 0.633)},
        {"open path without a beam", [] { Design s = freeBeam(0.5, 10, 1); s.initialBeam.reset(); return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(c.setup);
        // Must be fatal, since the optional is dereferenced from here on.
        ASSERT_TRUE(a);
        const Json doc = AnalysisReport::toJson(c.setup, *a);
        EXPECT_TRUE(sameBits(doc["wavelength_um"], c.setup.wavelength));
        EXPECT_TRUE(sameBits(doc["cavity_length_mm"], a->cavityLength));
        EXPECT_TRUE(sameBits(doc["path_length_mm"], a->pathLength));
        EXPECT_EQ(doc["degenerate"], a->degenerate);
        for (const char* p : {"x", "y"}) {
            const BeamAnalysis::Plane& pl = p[0] == 'x' ? a->x : a->y;
            const Json& j = doc["planes"][p];
            EXPECT_TRUE(sameBits(j["matrix"][0][0], pl.matrix.A));
            EXPECT_TRUE(sameBits(j["matrix"][0][1], pl.matrix.B));
            EXPECT_TRUE(sameBits(j["matrix"][1][0], pl.matrix.C));
            EXPECT_TRUE(sameBits(j["matrix"][1][1], pl.matrix.D));
            EXPECT_TRUE(sameBits(j["half_trace"], pl.halfTrace));
            EXPECT_EQ(j["stable"], pl.stable);
            expectBeam(j["beam"], pl.q);
            // The Gouy phase belongs to a round trip, so an open path must report null even if the
            // analysis were to hold a value.
            if (pl.gouyDeg && a->configuration != BeamPath::open)
                EXPECT_TRUE(sameBits(j["gouy_deg"], *pl.gouyDeg));
            else
                EXPECT_TRUE(j["gouy_deg"].is_null());
        }
        // Fatal because the loop indexes a const JSON array, where reading past the end is
        // undefined.
        ASSERT_EQ(doc["elements"].size(), a->elements.size());
        for (std::size_t k = 0; k < a->elements.size(); ++k) {
            const BeamAnalysis::Element& e = a->elements[k];
            const Json& j = doc["elements"][k];
            EXPECT_EQ(j["name"], e.name);
            EXPECT_EQ(j["kind"], e.kind);
            EXPECT_TRUE(sameBits(j["z_mm"], e.z));
            // Index 0 of qIn and qOut is the x plane, index 1 the y plane.
            for (int p = 0; p < 2; ++p) {
                expectBeam(j["beam_in"][p == 0 ? "x" : "y"], e.qIn[p]);
                expectBeam(j["beam_out"][p == 0 ? "x" : "y"], e.qOut[p]);
            }
        }
    }
}

TEST(AnalysisReportTest, ClosedForms)
{
    const double pi = 3.14159265358979323846;
    {
        // Lengths are in mm, so the 1.064 um handed to the design is 1.064e-3 here. With g = 1 -
        // 100/250 = 0.6 the half trace is 0.2 and the waist about 0.2037 mm.
        const double d = 100, roc = 250, lambda = 1.064e-3;
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(planoConcave(d, roc, 1.064));
        ASSERT_TRUE(a);
        const Json doc = AnalysisReport::toJson(planoConcave(d, roc, 1.064), *a);
        const double g = 1 - d / roc;
        EXPECT_NEAR(doc["planes"]["x"]["half_trace"].get<double>(), 2 * g - 1, 1e-15);
        EXPECT_NEAR(doc["planes"]["y"]["beam"]["w_mm"].get<double>(),
                    std::sqrt(lambda / pi * std::sqrt(d * (roc - d))), 1e-12);
        EXPECT_EQ(doc["planes"]["x"]["beam"]["R_mm"], "inf");  // the waist sits on the flat mirror
        // The plain arccosine is enough because B = 2 d g = 120 mm is positive, which keeps the
        // phase below 180 degrees: arccos(0.2) is about 78.5.
        EXPECT_NEAR(doc["planes"]["x"]["gouy_deg"].get<double>(), std::acos(2 * g - 1) * 180 / M_PI, 1e-9);
        // A linear cavity is passed twice per round trip, so the path is 200 mm for a spacing of
        // 100 mm.
        EXPECT_EQ(doc["path_length_mm"], 2 * d);
    }
    {
        const double w0 = 0.5, d = 1000, lambda = 0.633e-3;
        const Design s = freeBeam(w0, d, 0.633);
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
        ASSERT_TRUE(a);
        const Json doc = AnalysisReport::toJson(s, *a);
        // About 1240.8 mm, so after 1000 mm the radius has grown from 0.5 to about 0.642 mm and
        // the wavefront radius is about 2539 mm.
        const double zR = pi * w0 * w0 / lambda;
        EXPECT_NEAR(doc["elements"][0]["beam_out"]["x"]["w_mm"].get<double>(),
                    w0 * std::sqrt(1 + (d / zR) * (d / zR)), 1e-12);
        EXPECT_NEAR(doc["elements"][0]["beam_out"]["y"]["R_mm"].get<double>(), d + zR * zR / d, 1e-9);
        EXPECT_TRUE(doc["planes"]["x"]["gouy_deg"].is_null());
    }
}

TEST(AnalysisReportTest, RefusesWhatCannotBeAnalysed)
{
    struct Case {
        const char* what;
        double um;
        std::vector<Design::Parameter> parameters;
        const char* message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Every case breaks one thing only: either the wavelength is not positive and finite, or the
    // propagation gets a parameter it does not have.
    const Case cases[] = {
        {"zero wavelength", 0.0, {{"d", 1}}, "wavelength"},
        {"negative wavelength", -1.0, {{"d", 1}}, "wavelength"},
        {"infinite wavelength", inf, {{"d", 1}}, "wavelength"},
        {"not-a-number wavelength", std::nan(""), {{"d", 1}}, "wavelength"},
        {"unknown parameter", 1.0, {{"ROC", 1}}, "unknown parameter \"ROC\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design s;
        s.wavelength = c.um;
        s.elements = {element(MatrixGenerator::propagation, c.parameters)};
        // Declared inside the loop so that a message left by the previous case cannot satisfy this
        // one.
        std::string message;
        EXPECT_FALSE(AnalysisReport::analyse(s, &message));
        // Only a fragment is required, which leaves the rest of the wording free to change.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

} // namespace
