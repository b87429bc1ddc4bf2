// Suites of the round-trip kernel's callers run once per instruction set the
// processor has (TEST_P on EachInstructionSet, instantiated with
// eachInstructionSet()), and put the one in use back.
#ifndef QUON_TESTS_INSTRUCTIONSETS_H
#define QUON_TESTS_INSTRUCTIONSETS_H

#include <string>

#include <gtest/gtest.h>

#include "lib/analysis/roundtripkernel.h"

namespace testsupport {

class EachInstructionSet : public testing::TestWithParam<RoundTripKernel::InstructionSet> {
protected:
    void SetUp() override
    {
        previous = RoundTripKernel::instructionSet();
        if (!RoundTripKernel::useInstructionSet(GetParam()))
            GTEST_SKIP() << "the processor lacks this instruction set";
    }
    void TearDown() override { RoundTripKernel::useInstructionSet(previous); }

private:
    RoundTripKernel::InstructionSet previous = RoundTripKernel::baseline;
};

inline auto eachInstructionSet()
{
    return testing::Values(RoundTripKernel::baseline, RoundTripKernel::avx2);
}

inline std::string instructionSetName(const testing::TestParamInfo<RoundTripKernel::InstructionSet>& info)
{
    return info.param == RoundTripKernel::avx2 ? "avx2" : "baseline";
}

}  // namespace testsupport

#endif  // QUON_TESTS_INSTRUCTIONSETS_H
