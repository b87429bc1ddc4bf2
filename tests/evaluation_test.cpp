// One evaluation per change, told to every view that observes it: the
// analysis the views show is the one analysis of that change.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/analysis/evaluation.h"
#include "lib/optics/beampath.h"
#include "tests/testsupport.h"

namespace {

TEST(Evaluation, EachEvaluationTellsEveryObserverOnceInTheOrderTheySubscribed)
{
    // Flat mirror, d = 100 mm, ROC = 200 mm: g1 = 1, g2 = 1 - d / ROC = 0.5,
    // so the round trip's (A + D) / 2 = 2 g1 g2 - 1 = 0.
    const std::unique_ptr<BeamPath> path = testsupport::planoConcave(100, 200).toPath();
    ASSERT_TRUE(path);
    Evaluation evaluation;
    std::vector<std::string> told;
    Evaluation::Subscription first = evaluation.subscribe([&](const Evaluation& e) {
        told.push_back("first");
        EXPECT_EQ(e.path(), path.get()) << "the path is lent while its observers are told";
        EXPECT_EQ(e.analysis().x.halfTrace, 0.0);
        EXPECT_TRUE(e.analysis().x.stable);
    });
    const Evaluation::Subscription second = evaluation.subscribe([&](const Evaluation& e) {
        told.push_back(e.pathChanged() ? "second, path changed" : "second, beam only");
    });

    evaluation.evaluate(*path, 1.064e-3, std::nullopt, true);
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second, path changed"}));
    EXPECT_EQ(evaluation.path(), nullptr) << "the path is the caller's once they are told";
    EXPECT_EQ(evaluation.serial(), 1u);

    first.reset();
    told.clear();
    evaluation.evaluate(*path, 1.064e-3, std::nullopt, false);
    EXPECT_EQ(told, (std::vector<std::string>{"second, beam only"}));
    EXPECT_EQ(evaluation.serial(), 2u);
}

// An open path starts from the beam typed for it, with its beam quality; a
// cavity ignores any.
TEST(Evaluation, AnOpenPathStartsFromItsInitialBeam)
{
    ::Setup design = testsupport::planoConcave(100, 200);
    design.configuration = BeamPath::open;
    const std::unique_ptr<BeamPath> path = design.toPath();
    ASSERT_TRUE(path);
    const double lambda = 1.064e-3;
    const Evaluation::InitialBeam beam{Q(lambda, -50.0, 30.0), Q(lambda, 0.0, 20.0), 1.5, 2.0};
    Evaluation evaluation;
    evaluation.evaluate(*path, lambda, beam, true);
    const BeamAnalysis& a = evaluation.analysis();
    ASSERT_TRUE(a.x.q && a.y.q);
    EXPECT_EQ(a.x.q->Real(), -50.0);
    EXPECT_EQ(a.x.q->Imag(), 30.0);
    EXPECT_EQ(a.y.q->Imag(), 20.0);
    EXPECT_EQ(a.x.m2, 1.5);
    EXPECT_EQ(a.y.m2, 2.0);

    evaluation.evaluate(*path, lambda, std::nullopt, true);
    EXPECT_FALSE(evaluation.analysis().x.q) << "an open path without an initial beam has none";
}

}  // namespace
