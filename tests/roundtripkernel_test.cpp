// The kernel's round trips of many variants against the path's own system
// matrix, to the bit, on every instruction set the processor has: whatever
// the lane a variant falls in, the step it is formed in, and the edges of
// stability.
#include "lib/analysis/roundtripkernel.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "tests/instructionsets.h"
#include "tests/testsupport.h"

namespace {

using testsupport::add;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using testsupport::EachInstructionSet;

// A cavity with a slab, a numerical element of A != D and a curved
// interface, closed as a linear cavity, a ring and an open path: the
// shared element (the first gap) and the per-variant one (the numerical
// element, crossed backwards on the return pass of the linear cavity) are
// written into the path as well, whose systemMatrix is the reference.
TEST_P(EachInstructionSet, EveryVariantIsThePathsOwnRoundTrip)
{
    BeamPath path;
    add(path, MatrixGenerator::flatEndMirror);
    MatrixGenerator* gap = add(path, MatrixGenerator::propagation, {{"d", 80.0}});
    add(path, MatrixGenerator::flatInterface, {{"nIn", 1.0}, {"nOut", 1.5}});
    MatrixGenerator* block = add(path, MatrixGenerator::numerical, {{"A", 1.1}, {"B", 3.0}, {"C", -0.004}, {"D", 0.6}});
    add(path, MatrixGenerator::propagation, {{"d", 10.0}});
    add(path, MatrixGenerator::curvedInterface, {{"nIn", 1.5}, {"nOut", 1.0}, {"R", -300.0}, {"ThetaX", 0.1}});
    add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 250.0}});
    const std::size_t variants = 37;  // no multiple of any step
    const std::vector<RoundTripKernel::Source> source = {
        RoundTripKernel::fixed, RoundTripKernel::shared, RoundTripKernel::fixed, RoundTripKernel::perVariant};
    auto blockA = [](std::size_t v) { return 0.5 + 0.04 * static_cast<double>(v); };
    // The linear cavity crosses the inner elements twice, the ring and the
    // open path (the matcher's lenses) once.
    for (BeamPath::configuration configuration : {BeamPath::cavity, BeamPath::ring, BeamPath::open}) {
        SCOPED_TRACE(configuration);
        path.setConfiguration(configuration);
        int stableAll = 0;  // both planes, three gaps, every variant: 222
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            RoundTripKernel kernel(path, plane, source, variants);
            ASSERT_TRUE(kernel.known());
            for (double d : {20.0, 80.0, 300.0}) {
                SCOPED_TRACE(d);
                *gap->getParameter(0) = d;
                kernel.setShared(1, gap->generate(plane));
                std::vector<GaussMatrix> expected;
                for (std::size_t v = 0; v < variants; ++v) {
                    *block->getParameter(0) = blockA(v);
                    kernel.setVariant(v, 3, block->generate(plane));
                    expected.push_back(path.systemMatrix(plane));
                }
                // Ranges that start and end inside a step.
                for (std::size_t first : {std::size_t(0), std::size_t(3), std::size_t(29)}) {
                    const std::size_t count = variants - first;
                    std::vector<double> A(count), B(count), C(count), D(count);
                    std::vector<unsigned char> marks(count), gate(count), gated(count);
                    kernel.matrices(first, count, A.data(), B.data(), C.data(), D.data());
                    kernel.stable(first, count, marks.data());
                    for (std::size_t i = 0; i < count; ++i)
                        gate[i] = (i / 5) % 2;  // runs of five on and off
                    kernel.stable(first, count, gated.data(), gate.data());
                    int differ = 0, stable = 0;
                    for (std::size_t i = 0; i < count; ++i) {
                        const GaussMatrix& e = expected[first + i];
                        const GaussMatrix alone = kernel.product(first + i);
                        differ += !sameBits(A[i], e.A) + !sameBits(B[i], e.B) + !sameBits(C[i], e.C)
                            + !sameBits(D[i], e.D);
                        differ += !sameBits(alone.A, e.A) + !sameBits(alone.D, e.D);
                        differ += (marks[i] != 0) != e.isStable();
                        differ += (gated[i] != 0) != (e.isStable() && gate[i]);
                        stable += marks[i];
                    }
                    EXPECT_EQ(differ, 0) << "from " << first;
                    if (first == 0)
                        stableAll += stable;
                }
            }
        }
        if (configuration == BeamPath::cavity) {
            EXPECT_GT(stableAll, 0);
            EXPECT_LT(stableAll, 222);
        }
    }
}

// Flat end mirror, d, concave end mirror R = 100 mm: the round trip from the
// flat mirror has A = D = 1 - 2d/R, stable exactly for 0 <= d <= R, both
// ends included (A + D = 2 and -2 there, exactly, for these values).
TEST_P(EachInstructionSet, EdgesOfStabilityAsTheClosedFormHasThem)
{
    BeamPath path;
    add(path, MatrixGenerator::flatEndMirror);
    MatrixGenerator* gap = add(path, MatrixGenerator::propagation, {{"d", 0.0}});
    add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 100.0}});
    const std::vector<double> d = {-1.0, -0.0, 0.0, 25.0, 50.0, 99.5, 100.0, 100.5, 150.0, 200.0, 1e300};
    RoundTripKernel kernel(path, Q::x, {RoundTripKernel::fixed, RoundTripKernel::perVariant}, d.size());
    for (std::size_t v = 0; v < d.size(); ++v) {
        *gap->getParameter(0) = d[v];
        kernel.setVariant(v, 1, gap->generate(Q::x));
    }
    std::vector<unsigned char> marks(d.size());
    kernel.stable(0, d.size(), marks.data());
    for (std::size_t v = 0; v < d.size(); ++v) {
        SCOPED_TRACE(d[v]);
        EXPECT_EQ(marks[v] != 0, d[v] >= 0.0 && d[v] <= 100.0);
        *gap->getParameter(0) = d[v];
        EXPECT_EQ(marks[v] != 0, path.systemMatrix(Q::x).isStable());
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, EachInstructionSet, testsupport::eachInstructionSet(),
                         testsupport::instructionSetName);

// A configuration that is none: no factors, the unit matrix for every variant.
TEST(RoundTripKernel, AnUnknownConfigurationFormsTheUnitMatrix)
{
    BeamPath path;
    add(path, MatrixGenerator::propagation, {{"d", 5.0}});
    path.setConfiguration(static_cast<BeamPath::configuration>(7));
    RoundTripKernel kernel(path, Q::x, {}, 3);
    EXPECT_FALSE(kernel.known());
    double A[3], B[3], C[3], D[3];
    kernel.matrices(0, 3, A, B, C, D);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(A[i], 1.0);
        EXPECT_EQ(B[i], 0.0);
        EXPECT_EQ(C[i], 0.0);
        EXPECT_EQ(D[i], 1.0);
    }
}

} // namespace
