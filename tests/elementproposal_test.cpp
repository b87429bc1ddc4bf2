// The values proposed for a new element: each one a value its kind takes,
// giving a finite matrix in both planes, and together enough for a first
// cavity to have its textbook eigen beam without a single value typed.
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/elementproposal.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/parameterdomain.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

bool finite(const GaussMatrix& m)
{
    return std::isfinite(m.A) && std::isfinite(m.B) && std::isfinite(m.C) && std::isfinite(m.D)
           && std::isfinite(m.indexRatio);
}

TEST(ElementProposal, EveryBuildableKindStartsWithValuesItsDomainTakesAndAFiniteMatrix)
{
    for (MatrixGenerator::type kind : ElementCatalogue::kinds()) {
        SCOPED_TRACE(ElementCatalogue::displayName(kind));
        std::unique_ptr<MatrixGenerator> e = elementproposal::proposed(kind);
        if (!ElementCatalogue::create(kind)) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getType(), kind);
        for (int i = 0; e->getParameter(i); ++i)
            EXPECT_EQ(parameterdomain::refusal(kind, e->getParameterName(i), *e->getParameter(i)),
                      "")
                << e->getParameterName(i);
        EXPECT_TRUE(finite(e->generate(Q::x)));
        EXPECT_TRUE(finite(e->generate(Q::y)));
        EXPECT_NE(e->generate(Q::x).A * e->generate(Q::x).D
                      - e->generate(Q::x).B * e->generate(Q::x).C,
                  0.0);
    }
}

// Flat end mirror, gap, curved end mirror, each as proposed: L = 50 mm
// against R = 100 mm, a half-symmetric cavity with zR^2 = L (R - L) and
// w0^2 = (lambda / pi) zR on the flat mirror (Kogelnik and Li, Appl. Opt. 5,
// 1550 (1966)): 0.126157 mm at 1 um.
TEST(ElementProposal, FlatGapCurvedAsProposedIsAStableHalfSymmetricCavity)
{
    BeamPath path;
    int at = 0;
    for (MatrixGenerator::type kind : {MatrixGenerator::flatEndMirror, MatrixGenerator::propagation,
                                       MatrixGenerator::curvedEndMirror})
        path.insertMatrix(elementproposal::proposed(kind).release(), at++);
    const double lambda = 0.001, pi = 3.14159265358979323846;
    const double zR = std::sqrt(50.0 * (100.0 - 50.0));
    const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
    ASSERT_TRUE(a.stable);
    ASSERT_TRUE(a.x.beam());
    EXPECT_NEAR(a.x.beam()->w, std::sqrt(lambda * zR / pi), 1e-9);
    EXPECT_NEAR(std::sqrt(lambda * zR / pi), 0.126157, 5e-7);
}

}  // namespace
