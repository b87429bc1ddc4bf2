// A plot data file that cannot be created or written must say so, so that
// the window can tell the user instead of pretending the data were saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "tests/testsupport.h"

namespace {

using testsupport::slurp;

class PlotDataFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        path.setConfiguration(BeamPath::open);
        MatrixGenerator* d = ElementCatalogue::create(MatrixGenerator::propagation).release();
        *d->getParameter("d") = 0.3;
        path << d;
        sampler.setBeamPath(&path);
    }

    void sample() { sampler.run(Q(0.001, 0, M_PI), Q(0.001, 0, M_PI), Q::undefined); }

    BeamPath path;
    Propagation sampler;
};

// Both interfaces write every sample: z, then w and R of x, then of y.
// The beam q = pi i mm at 1 um has w = sqrt(lambda zR / pi) = 0.0316228 mm
// at its waist (R = inf there, a plane wavefront) and R = z + zR^2 / z
// further on.
TEST_F(PlotDataFailure, WrittenFileReportsSuccessAndHoldsEverySample)
{
    const std::string name = ::testing::TempDir() + "plotdata_ok.dat";
    const std::string rows =
        "0\t0.0316228\tinf\t0.0316228\tinf\t\n"
        "0.1\t0.0316388\t98.796\t0.0316388\t98.796\t\n"
        "0.2\t0.0316868\t49.548\t0.0316868\t49.548\t\n"
        "0.3\t0.0317666\t33.1987\t0.0317666\t33.1987\t\n";
    sample();
    sampler.writedata(name);
    EXPECT_EQ(slurp(name), rows);
    std::remove(name.c_str());

    std::string reason = "stale";
    EXPECT_TRUE(sampler.writedata(name, &reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(slurp(name), rows);
    std::remove(name.c_str());
}

TEST_F(PlotDataFailure, UnwritableFilesAreReportedWithTheSystemsReason)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"/nonexistent-quon-dir/beam.dat", "No such file or directory"},
        {"/dev/full", "No space left on device"},  // the disk fills while writing
    };
    sample();
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(sampler.writedata(c.name, &reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(sampler.writedata(c.name, nullptr)) << c.name;
    }
}

TEST_F(PlotDataFailure, NothingSampledWritesNoFileAndFailsNothing)
{
    const std::string name = "/nonexistent-quon-dir/beam.dat";
    std::string reason = "stale";
    EXPECT_TRUE(sampler.writedata(name, &reason));
    EXPECT_EQ(reason, "");
}

TEST_F(PlotDataFailure, AFailureDoesNotStickToTheNextFile)
{
    sample();
    std::string reason;
    ASSERT_FALSE(sampler.writedata("/dev/full", &reason));
    const std::string name = ::testing::TempDir() + "plotdata_after.dat";
    EXPECT_TRUE(sampler.writedata(name, &reason));
    EXPECT_EQ(reason, "");
    std::remove(name.c_str());
}

}  // namespace
