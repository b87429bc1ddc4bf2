// What a person reads of a beam parameter: the beam radius w, the wavefront
// radius R (inf for a plane wavefront), or no beam at all. q = z + i zR in
// mm, lambda = 0.001 mm, index 1 unless a case says otherwise:
//   w^2 = lambda |q|^2 / (pi zR),  R = |q|^2 / z,  w0^2 = lambda zR / pi.
#include "lib/analysis/beamreading.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double lambda = 0.001;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BeamReading, BeamsAreReadByTheTextbookFormulas)
{
    struct Case {
        const char* what;
        double re, im, index, scale;
        double w, R, w0, toWaist, zR;
    };
    const double w0 = std::sqrt(lambda * 100 / pi);  // zR = 100 mm
    const Case cases[] = {
        {"at the waist", 0, 100, 1, 1, w0, inf, w0, 0, 100},
        {"one Rayleigh range behind it", 100, 100, 1, 1, w0 * std::sqrt(2.0), 200, w0, -100, 100},
        {"one Rayleigh range before it", -100, 100, 1, 1, w0 * std::sqrt(2.0), -200, w0, 100, 100},
        {"the conjugate root of a round trip", 100, -100, 1, 1, w0 * std::sqrt(2.0), 200, w0, -100, 100},
        {"in glass of index 4", 0, 100, 4, 1, w0 / 2, inf, w0 / 2, 0, 100},
        {"a Brewster plate's tangential plane", 0, 100, 1, 1.5, 1.5 * w0, inf, 1.5 * w0, 0, 100},
        // Rounding left Re q a few 1e-16 of |q| off zero: the wavefront is
        // plane, not R = +-4e17 mm.
        {"plane within rounding", 2.5e-14, 100, 1, 1, w0, inf, w0, -2.5e-14, 100},
        {"plane within rounding, other side", -2.5e-14, 100, 1, 1, w0, inf, w0, 2.5e-14, 100},
        // 1e-8 of |q| is a real, if very flat, wavefront.
        {"flat but curved", 1e-6, 100, 1, 1, w0, 1e10, w0, -1e-6, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q q(lambda, c.re, c.im);
        q.setIndex(c.index);
        const std::optional<BeamReading> r = BeamReading::of(q, c.scale);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->w, c.w, 1e-14);
        if (std::isinf(c.R))
            EXPECT_EQ(r->R, c.R);
        else
            EXPECT_NEAR(r->R, c.R, 1e-9 * std::fabs(c.R));
        EXPECT_NEAR(r->waistRadius, c.w0, 1e-14);
        EXPECT_EQ(r->waistDistance, c.toWaist);
        EXPECT_EQ(r->rayleighRange, c.zR);
        EXPECT_EQ(BeamReading::radius(q, c.scale), r->w);
    }
}

TEST(BeamReading, WhatCarriesNoBeamIsNone)
{
    struct Case {
        const char* what;
        double re, im, wavelength, index;
    };
    const Case cases[] = {
        {"the edge of stability: Im q = 0", 0, 0, lambda, 1},
        {"Im q = -0", 5, -0.0, lambda, 1},
        {"Im q not a number", 0, nan, lambda, 1},
        {"Re q not a number", nan, 100, lambda, 1},
        {"an infinite beam parameter", inf, 100, lambda, 1},
        {"Im q infinite", 0, inf, lambda, 1},
        {"an invalid wavelength of 0", 0, 100, 0, 1},
        {"a negative wavelength", 0, 100, -lambda, 1},
        {"a wavelength not a number", 0, 100, nan, 1},
        {"a negative index", 0, 100, lambda, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Q q(c.wavelength, c.re, c.im);
        q.setIndex(c.index);
        EXPECT_FALSE(BeamReading::of(q));
        EXPECT_TRUE(std::isnan(BeamReading::radius(q)));
    }
    EXPECT_FALSE(BeamReading::of(Q(lambda, 0, 100), nan));
    EXPECT_FALSE(BeamReading::of(Q(lambda, 0, 100), -1.0));
}

}  // namespace
