// Designs of different wavelengths analysed at the same time on several
// threads, as the Python module's threads and the window's helpers do: each
// result must be that of its own wavelength. Built under ThreadSanitizer by
// scripts/run-tsan as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamprobe.h"
#include "lib/analysis/beamreading.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

Setup::Element element(MatrixGenerator::type kind, std::vector<Setup::Parameter> parameters)
{
    Setup::Element e;
    e.kind = kind;
    e.parameters = std::move(parameters);
    return e;
}

// Flat mirror, L of air, mirror of radius R. The eigen beam has its waist
// on the flat mirror, where the wavefront matches the plane mirror; at the
// curved mirror, L further, its wavefront radius L + zR^2/L must equal R,
// so zR^2 = L (R - L). With w0^2 = lambda zR / pi:
//   w0^2 = (lambda / pi) sqrt(L (R - L)) = (lambda L / pi) sqrt(R/L - 1),
//   w(z)^2 = w0^2 (1 + (z / zR)^2) at z from the flat mirror.
struct HalfSymmetric {
    double L = 0.0;  // mm
    double R = 0.0;  // mm
    Setup setup(double micrometres) const
    {
        Setup s;
        s.configuration = BeamPath::cavity;
        s.wavelength = micrometres;
        s.elements = {element(MatrixGenerator::flatEndMirror, {}),
                      element(MatrixGenerator::propagation, {{"d", L}}),
                      element(MatrixGenerator::curvedEndMirror, {{"ROC", R}})};
        return s;
    }
    double zR() const { return std::sqrt(L * (R - L)); }
    double w(double lambda, double z) const
    {
        return std::sqrt(lambda / kPi * zR() * (1.0 + z * z / (zR() * zR())));
    }
};

// An open path: a waist of radius w0 typed at the reference plane, then d
// of air. zR = pi w0^2 / lambda depends on the wavelength, and so does
// w(d) = w0 sqrt(1 + (d / zR)^2).
struct FreeWaist {
    double w0 = 0.0;  // mm
    double d = 0.0;   // mm
    Setup setup(double micrometres) const
    {
        Setup s;
        s.configuration = BeamPath::open;
        s.wavelength = micrometres;
        Setup::Beam b;
        b.w = w0;
        b.R = kInf;
        s.initialBeam = Setup::InitialBeam{b, b};
        s.elements = {element(MatrixGenerator::propagation, {{"d", d}})};
        return s;
    }
    double w(double lambda) const
    {
        const double zR = kPi * w0 * w0 / lambda;
        return w0 * std::sqrt(1.0 + d * d / (zR * zR));
    }
};

// Everything one thread found wrong, as text, so that the checks are made
// on the main thread.
std::vector<std::string> analyseMany(double micrometres, int rounds)
{
    const HalfSymmetric cavity{100.0, 400.0};
    const FreeWaist beam{0.3, 1000.0};
    const double lambda = micrometres * 0.001;
    const double tolerance = 1e-11;
    std::vector<std::string> faults;
    auto check = [&](const char* what, double got, double want) {
        if (!(std::fabs(got - want) <= tolerance * want))
            faults.push_back(std::string(what) + " at " + std::to_string(micrometres) + " um: "
                             + std::to_string(got) + " instead of " + std::to_string(want));
    };
    for (int k = 0; k < rounds && faults.size() < 8; ++k) {
        const Setup s = cavity.setup(micrometres);
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
        if (!a || !a->x.beam() || !a->y.beam() || a->elements.size() != 3) {
            faults.push_back("no eigen beam at " + std::to_string(micrometres) + " um");
            continue;
        }
        check("cavity waist (x)", a->x.beam()->waistRadius, cavity.w(lambda, 0.0));
        check("cavity waist (y)", a->y.beam()->waistRadius, cavity.w(lambda, 0.0));
        const std::optional<BeamReading> atMirror = BeamReading::of(*a->elements[1].qOut[0]);
        check("radius on the curved mirror", atMirror ? atMirror->w : 0.0, cavity.w(lambda, cavity.L));

        // The sampler starts from the analysis's beam and keeps its wavelength.
        std::unique_ptr<BeamPath> path = s.toPath();
        Propagation sampler;
        sampler.setBeamPath(path.get());
        sampler.run(*a->x.q, *a->y.q, Q::undefined);
        const unsigned half = static_cast<unsigned>(sampler.getSamples() / 2);
        check("sampled radius half way", sampler.getSampleQ(half, Q::y).w(),
              cavity.w(lambda, sampler.getSamplez(half)));

        const std::optional<BeamProbe::Point> p = BeamProbe::at(s, cavity.L / 4.0);
        check("probed radius", p && p->x.reading ? p->x.reading->w : 0.0, cavity.w(lambda, cavity.L / 4.0));

        const std::optional<BeamAnalysis> open = AnalysisReport::analyse(beam.setup(micrometres));
        const std::optional<BeamReading> out =
            open && open->elements.size() == 1 && open->elements[0].qOut[1]
                ? BeamReading::of(*open->elements[0].qOut[1])
                : std::nullopt;
        check("open path's radius", out ? out->w : 0.0, beam.w(lambda));
    }
    return faults;
}

TEST(Wavelength, ThreadsAnalysingAtDifferentWavelengthsEachGetTheirOwnBeam)
{
    const double micrometres[] = {0.355, 0.633, 1.064, 1.55, 10.6};
    constexpr int kRounds = 60;
    std::vector<std::vector<std::string>> faults(std::size(micrometres));
    std::atomic<int> running{static_cast<int>(std::size(micrometres))};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(micrometres); ++t)
        threads.emplace_back([&, t] {
            faults[t] = analyseMany(micrometres[t], kRounds);
            --running;
        });
    // Meanwhile the process-wide default, which the plain Q() constructor
    // still takes, keeps changing: no analysis may notice.
    for (int k = 0; running > 0; ++k) {
        Q::setDefaultLambda(k % 2 == 0 ? 0.0 : 0.0425);
        std::this_thread::yield();
    }
    for (std::thread& t : threads)
        t.join();
    Q::setDefaultLambda(0.0);
    for (std::size_t t = 0; t < std::size(micrometres); ++t) {
        SCOPED_TRACE(micrometres[t]);
        EXPECT_TRUE(faults[t].empty()) << faults[t].front();
    }
}

TEST(Wavelength, AnalysesLeaveTheDefaultAlone)
{
    Q::setDefaultLambda(0.0425);
    const HalfSymmetric cavity{100.0, 400.0};
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(cavity.setup(1.064));
    ASSERT_TRUE(a && a->x.beam());
    EXPECT_NEAR(a->x.beam()->waistRadius, cavity.w(1.064e-3, 0.0), 1e-12 * cavity.w(1.064e-3, 0.0));
    EXPECT_EQ(Q::getDefaultLambda(), 0.0425);
    Q::setDefaultLambda(0.0);
}

}  // namespace
