// The values a typed parameter may take: the zeros refused are exactly those
// that make the element's own matrix non-finite, checked against the matrix
// of every kind rather than against the list in the code.
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/parameterdomain.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The four entries and the ratio of the indices behind and before, which
// the beam's q is divided by as well.
bool finite(const GaussMatrix& m)
{
    return std::isfinite(m.A) && std::isfinite(m.B) && std::isfinite(m.C) && std::isfinite(m.D)
           && std::isfinite(m.indexRatio);
}

// Every other parameter 1 (a unit index, 1 mm, 1 rad, plane y), the one
// asked about 0: refused exactly when either plane's matrix leaves the
// finite numbers.
TEST(ParameterDomain, ZerosAreRefusedExactlyWhereTheKindsMatrixDividesByThem)
{
    int refused = 0;
    for (MatrixGenerator::type kind : ElementCatalogue::kinds()) {
        std::unique_ptr<MatrixGenerator> probe = ElementCatalogue::create(kind);
        if (!probe || kind == MatrixGenerator::numerical)
            continue;
        for (int i = 0; probe->getParameter(i); ++i) {
            std::unique_ptr<MatrixGenerator> e = ElementCatalogue::create(kind);
            for (int k = 0; e->getParameter(k); ++k)
                *e->getParameter(k) = k == i ? 0.0 : 1.0;
            const std::string name = e->getParameterName(i);
            SCOPED_TRACE(ElementCatalogue::displayName(kind) + " " + name);
            const bool divides = !finite(e->generate(Q::x)) || !finite(e->generate(Q::y));
            const std::string why = parameterdomain::refusal(kind, name, 0.0);
            EXPECT_EQ(!why.empty(), divides) << why;
            refused += !why.empty();
            EXPECT_EQ(parameterdomain::refusal(kind, name, 2.5), "");
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(ParameterDomain, NonFiniteValuesAreRefusedForEveryParameter)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(parameterdomain::refusal(MatrixGenerator::propagation, "d", v),
                  "d must be a finite number.");
    }
    EXPECT_EQ(parameterdomain::refusal(MatrixGenerator::lens, "f", 0.0),
              "f must not be 0: the lens divides by it.");
    EXPECT_EQ(parameterdomain::refusal(MatrixGenerator::propagation, "d", 0.0), "");
}

}  // namespace
