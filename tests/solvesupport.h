// A solver problem as a user types it, for the suites of the solver and its
// cost: every text that does not parse fails the test that gave it.
#ifndef QUON_TESTS_SOLVESUPPORT_H
#define QUON_TESTS_SOLVESUPPORT_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/design/setup.h"
#include "lib/solver/solveproblem.h"

namespace testsupport {

// Variables ("ELEMENT:PARAM=LO..HI", ties), targets and moves ("ELEMENT=LO..HI").
inline SolveProblem solveProblem(const ::Setup& s, const std::vector<std::string>& vary,
                                 const std::vector<std::string>& targets,
                                 const std::vector<std::string>& moves = {})
{
    SolveProblem p;
    std::string why;
    for (const std::string& v : vary) {
        const auto variable = SolveProblem::parseVariable(s, v, &why);
        EXPECT_TRUE(variable) << why;
        if (variable)
            p.variables.push_back(*variable);
    }
    for (const std::string& m : moves) {
        const auto variable = SolveProblem::parseMove(s, m, &why);
        EXPECT_TRUE(variable) << why;
        if (variable)
            p.variables.push_back(*variable);
    }
    for (const std::string& t : targets) {
        const auto target = SolveProblem::parseTarget(s, t, &why);
        EXPECT_TRUE(target) << why;
        if (target)
            p.targets.push_back(*target);
    }
    return p;
}

}  // namespace testsupport

#endif  // QUON_TESTS_SOLVESUPPORT_H
