// A plot data file that cannot be created or written must say so, so that
// the window can tell the user instead of pretending the data were saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/beampath.h"
#include "lib/matrixgenerator.h"
#include "lib/propagation.h"
#include "lib/q.h"
#include "tests/testsupport.h"

namespace {

using testsupport::slurp;

class PlotDataFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        path.setConfiguration(BeamPath::open);
        MatrixGenerator* d = MatrixGenerator::generate(MatrixGenerator::propagation);
        *d->getParameter("d") = 0.3;
        path << d;
        sampler.setBeamPath(&path);
    }

    void sample() { sampler.run(Q(0.001, 0, 3.14), Q(0.001, 0, 3.14), Q::undefined); }

    BeamPath path;
    Propagation sampler;
};

TEST_F(PlotDataFailure, WrittenFileReportsSuccessAndHoldsWhatTheOldInterfaceWrites)
{
    const std::string name = ::testing::TempDir() + "plotdata_ok.dat";
    sample();
    sampler.writedata(name);
    const std::string expected = slurp(name);
    ASSERT_EQ(expected.substr(0, 2), "0\t");
    std::remove(name.c_str());

    std::string reason = "stale";
    EXPECT_TRUE(sampler.writedata(name, &reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(slurp(name), expected);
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
