#include "lib/match/modematch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include <nlopt.hpp>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/io/numbertext.h"
#include "lib/design/parameterref.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"

// The beam parameters here are std::complex and the wavelength is the
// problem's own: Complex rounds pi, and a search must not round the optics.

namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
// Two maxima of one combination closer than this, in units of the box, are one.
constexpr double kSameSolution = 1e-4;
// Overlap lost between two maxima that still makes them one (see searchCombination).
constexpr double kSameRidge = 1e-3;
// Weight of the squared constraint violation (per mm^2) in the polished cost.
constexpr double kPenalty = 1e4;
// Overlaps equal to this are ranked by their sensitivity.
constexpr double kOverlapResolution = 1e-9;
// Grid maxima polished per combination, best first.
constexpr std::size_t kMaxStarts = 16;
// Grid points whose lens matrices the kernel forms at once.
constexpr std::size_t kGridBatch = 256;

bool isFinite(double v)
{
    return std::isfinite(v);
}

std::string text(double v)
{
    return numbertext::formatShortest(v);
}

// One lens of one combination: a focal length of its list, or free.
struct Slot {
    bool free = false;
    double f = 0.0;                    // fixed focal length, mm
    double powerLo = 0.0, powerHi = 0.0;  // free: the powers 1/f, 1/mm
    double zLo = 0.0, zHi = 0.0;       // where it may stand, mm
};

// What a placement gives: the overlap with the target put where it is
// best, that target position, and by how far the constraints are missed.
struct Evaluation {
    double eta = 0.0;
    double eta2[2] = {0.0, 0.0};
    double Z = 0.0;
    double violation = 0.0;  // mm
    double waistZ[2] = {0.0, 0.0};
    double waistRayleigh[2] = {0.0, 0.0};
};

// The lenses of one combination and the gaps between them are an open
// path: the source's q at the first lens passes through its system matrix
// to the last lens, q' = (A q + B) / (C q + D). Thin lenses act alike in
// both planes, so one plane's matrix serves both. The grid's matrices are
// formed by RoundTripKernel, a polished point's by the path itself: the
// same bits either way.
class Search {
public:
    Search(const ModeMatch::Problem& problem, std::vector<Slot> slots)
        : problem(problem), slots(std::move(slots))
    {
        for (const Slot& s : this->slots) {
            lo.push_back(s.zLo);
            span.push_back(s.zHi - s.zLo);
        }
        for (const Slot& s : this->slots)
            if (s.free) {
                lo.push_back(s.powerLo);
                span.push_back(s.powerHi - s.powerLo);
            }
        optics.setConfiguration(BeamPath::open);
        std::vector<RoundTripKernel::Source> source;
        for (std::size_t i = 0; i < this->slots.size(); ++i) {
            if (i > 0) {
                gap = add(MatrixGenerator::propagation, "d");
                source.push_back(RoundTripKernel::perVariant);
            }
            focal.push_back(add(MatrixGenerator::lens, "f"));
            *focal.back() = this->slots[i].free ? 1.0 : this->slots[i].f;
            source.push_back(this->slots[i].free ? RoundTripKernel::perVariant : RoundTripKernel::fixed);
        }
        kernel.reset(new RoundTripKernel(optics, Q::x, source, kGridBatch));
        for (std::size_t e = 0; e < source.size(); ++e)
            if (source[e] == RoundTripKernel::perVariant)
                varying.push_back(e);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    std::size_t dimensions() const { return lo.size(); }

    std::vector<double> toX(const std::vector<double>& u) const
    {
        std::vector<double> x(u.size());
        for (std::size_t k = 0; k < u.size(); ++k)
            x[k] = lo[k] + span[k] * std::clamp(u[k], 0.0, 1.0);
        return x;
    }

    // Positions and focal lengths of x.
    void lenses(const std::vector<double>& x, double* z, double* f) const
    {
        std::size_t power = slots.size();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            z[i] = x[i];
            f[i] = slots[i].free ? 1.0 / x[power++] : slots[i].f;
        }
    }

    // fixedZ: evaluate with the target there instead of at its best place.
    Evaluation evaluate(const std::vector<double>& x, const double* fixedZ = nullptr)
    {
        double z[2], f[2];
        lenses(x, z, f);
        setLenses(z, f);
        return place(z, optics.systemMatrix(Q::x), fixedZ);
    }

    // evaluate(x) of every x, the lens matrices formed in batches.
    std::vector<Evaluation> evaluateAll(const std::vector<std::vector<double>>& xs)
    {
        std::vector<Evaluation> out;
        out.reserve(xs.size());
        double A[kGridBatch], B[kGridBatch], C[kGridBatch], D[kGridBatch];
        double z[kGridBatch][2], f[2];
        for (std::size_t first = 0; first < xs.size(); first += kGridBatch) {
            const std::size_t n = std::min(kGridBatch, xs.size() - first);
            for (std::size_t i = 0; i < n; ++i) {
                lenses(xs[first + i], z[i], f);
                setLenses(z[i], f);
                for (std::size_t e : varying)
                    kernel->setVariant(i, e, optics.getElement(static_cast<unsigned int>(e))->generate(Q::x));
            }
            kernel->matrices(0, n, A, B, C, D);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(place(z[i], GaussMatrix(A[i], B[i], C[i], D[i], 0.0), nullptr));
        }
        return out;
    }

    double cost(const Evaluation& e) const { return -e.eta + kPenalty * e.violation * e.violation; }

    const std::vector<double>& low() const { return lo; }
    const std::vector<double>& width() const { return span; }
    const std::vector<Slot>& lensSlots() const { return slots; }

private:
    const ModeMatch::Problem& problem;
    std::vector<Slot> slots;
    std::vector<double> lo, span;
    BeamPath optics;
    std::vector<double*> focal;  // each lens's f, in path order
    double* gap = nullptr;       // the distance between two lenses
    std::unique_ptr<RoundTripKernel> kernel;
    std::vector<std::size_t> varying;  // the path's elements set per grid point

    double* add(MatrixGenerator::type kind, const char* parameter)
    {
        std::unique_ptr<MatrixGenerator> element = ElementCatalogue::create(kind);
        double* value = element->getParameter(std::string(parameter));
        optics.append(std::move(element));
        return value;
    }

    void setLenses(const double* z, const double* f)
    {
        for (std::size_t i = 0; i < focal.size(); ++i)
            *focal[i] = f[i];
        if (gap)
            *gap = z[1] - z[0];
    }

    // What lenses at z with the system matrix m give.
    Evaluation place(const double* z, const GaussMatrix& m, const double* fixedZ) const
    {
        const std::size_t n = slots.size();
        Evaluation e;
        if (n == 2)
            e.violation += std::max(0.0, z[0] + problem.minSpacing - z[1]);
        const ModeMatch::Plane* source[2] = {&problem.source.x, &problem.source.y};
        double c[2], B[2];
        for (int p = 0; p < 2; ++p) {
            const cplx in(z[0] - source[p]->waistZ, source[p]->rayleigh);
            const cplx q = (m.A * in + m.B) / (m.C * in + m.D);
            e.waistZ[p] = z[n - 1] - q.real();
            e.waistRayleigh[p] = q.imag();
            // The target position that puts this plane's target waist on
            // the beam's waist, and the sum of the Rayleigh ranges: eta_p
            // = 4 zR zRt / ((Z - c)^2 + B^2).
            c[p] = e.waistZ[p] - problem.target.offset[p];
            B[p] = q.imag() + problem.target.rayleigh[p];
        }
        // The target stands behind the last lens.
        double a = std::max(problem.target.lo, z[n - 1]);
        double b = problem.target.hi;
        if (a > b) {
            e.violation += a - b;
            a = b;
        }
        if (fixedZ)
            e.Z = *fixedZ;
        else
            e.Z = bestZ(c, B, a, b);
        e.eta = 1.0;
        for (int p = 0; p < 2; ++p) {
            const double d = e.Z - c[p];
            const double eta = 4.0 * e.waistRayleigh[p] * problem.target.rayleigh[p] / (d * d + B[p] * B[p]);
            // At most 1: rounding would otherwise rank a perfect match by its last bit.
            e.eta2[p] = std::isfinite(eta) && e.waistRayleigh[p] > 0.0 ? std::min(eta, 1.0) : 0.0;
            e.eta *= e.eta2[p];
        }
        return e;
    }

    // The Z in [a, b] that maximises prod_p 1/((Z - c_p)^2 + B_p^2). Each
    // factor falls away from its c_p, so the maximum lies between the two
    // c_p, or at the end of [a, b] nearest to them.
    static double bestZ(const double* c, const double* B, double a, double b)
    {
        const double cLo = std::min(c[0], c[1]);
        const double cHi = std::max(c[0], c[1]);
        if (!(cHi - cLo > 1e-12 * (std::fabs(cLo) + std::fabs(cHi) + 1.0)))
            return std::clamp(c[0], a, b);
        const double from = std::max(a, cLo);
        const double to = std::min(b, cHi);
        if (from > to)
            return b < cLo ? b : a;
        auto cost = [&](double Z) {
            return std::log((Z - c[0]) * (Z - c[0]) + B[0] * B[0]) + std::log((Z - c[1]) * (Z - c[1]) + B[1] * B[1]);
        };
        // Two far-apart narrow factors may make two maxima: a coarse scan
        // picks the better, a golden section refines it.
        constexpr int samples = 16;
        int best = 0;
        double bestCost = cost(from);
        for (int k = 1; k <= samples; ++k) {
            const double v = cost(from + (to - from) * k / samples);
            if (v < bestCost) {
                bestCost = v;
                best = k;
            }
        }
        double l = from + (to - from) * std::max(best - 1, 0) / samples;
        double r = from + (to - from) * std::min(best + 1, samples) / samples;
        const double g = 0.5 * (std::sqrt(5.0) - 1.0);
        double m1 = r - g * (r - l), m2 = l + g * (r - l);
        double f1 = cost(m1), f2 = cost(m2);
        for (int it = 0; it < 60 && r - l > 1e-12 * (std::fabs(l) + 1.0); ++it) {
            if (f1 < f2) {
                r = m2;
                m2 = m1;
                f2 = f1;
                m1 = r - g * (r - l);
                f1 = cost(m1);
            } else {
                l = m1;
                m1 = m2;
                f1 = f2;
                m2 = l + g * (r - l);
                f2 = cost(m2);
            }
        }
        const double Z = 0.5 * (l + r);
        return cost(Z) <= bestCost ? Z : from + (to - from) * best / samples;
    }
};

// Grid points per variable: about 2500 points whatever the count.
std::size_t gridPoints(std::size_t d)
{
    switch (d) {
    case 1: return 400;
    case 2: return 48;
    case 3: return 14;
    default: return 8;
    }
}

struct Found {
    std::vector<double> u;
    double cost = 0.0;
};

// The local maxima of one combination, polished, in units of the box.
std::vector<Found> searchCombination(Search& search)
{
    const std::size_t d = search.dimensions();
    const std::size_t n = gridPoints(d);
    // A box of zero width in a variable (a region of one point) has one
    // grid value there.
    std::vector<std::size_t> count(d);
    for (std::size_t k = 0; k < d; ++k)
        count[k] = search.width()[k] > 0.0 ? n : 1;
    std::size_t total = 1;
    for (std::size_t k = 0; k < d; ++k)
        total *= count[k];
    auto unit = [&](std::size_t index) {
        std::vector<double> u(d);
        for (std::size_t k = 0; k < d; ++k) {
            const std::size_t i = index % count[k];
            index /= count[k];
            u[k] = count[k] > 1 ? static_cast<double>(i) / static_cast<double>(count[k] - 1) : 0.0;
        }
        return u;
    };
    constexpr double kInfeasible = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> points(total);
    for (std::size_t i = 0; i < total; ++i)
        points[i] = search.toX(unit(i));
    const std::vector<Evaluation> evaluated = search.evaluateAll(points);
    std::vector<double> value(total);
    for (std::size_t i = 0; i < total; ++i) {
        const Evaluation& e = evaluated[i];
        value[i] = e.violation > 0.0 || !std::isfinite(e.eta) ? kInfeasible : -e.eta;
    }
    // Grid minima of the cost: no neighbour lower (ties go to the lower index).
    std::vector<std::size_t> starts;
    std::vector<std::size_t> stride(d);
    for (std::size_t k = 0, s = 1; k < d; ++k) {
        stride[k] = s;
        s *= count[k];
    }
    std::size_t neighbours = 1;
    for (std::size_t k = 0; k < d; ++k)
        neighbours *= 3;
    for (std::size_t i = 0; i < total; ++i) {
        if (value[i] == kInfeasible)
            continue;
        bool minimum = true;
        for (std::size_t m = 0; m < neighbours && minimum; ++m) {
            std::size_t code = m;
            std::ptrdiff_t offset = 0;
            bool inside = true;
            for (std::size_t k = 0; k < d; ++k) {
                const int step = static_cast<int>(code % 3) - 1;
                code /= 3;
                const std::size_t at = (i / stride[k]) % count[k];
                if ((step < 0 && at == 0) || (step > 0 && at + 1 >= count[k]))
                    inside = false;
                offset += step * static_cast<std::ptrdiff_t>(stride[k]);
            }
            if (!inside || offset == 0)
                continue;
            const std::size_t j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + offset);
            if (value[j] < value[i] || (value[j] == value[i] && j < i))
                minimum = false;
        }
        if (minimum)
            starts.push_back(i);
    }
    std::stable_sort(starts.begin(), starts.end(), [&](std::size_t a, std::size_t b) { return value[a] < value[b]; });
    if (starts.size() > kMaxStarts)
        starts.resize(kMaxStarts);

    struct Context {
        Search* search;
        static double cost(const std::vector<double>& u, std::vector<double>&, void* data)
        {
            Search& s = *static_cast<Context*>(data)->search;
            return s.cost(s.evaluate(s.toX(u)));
        }
    } context{&search};

    std::vector<Found> found;
    const double cell = 1.0 / static_cast<double>(n - 1);
    for (std::size_t start : starts) {
        std::vector<double> u = unit(start);
        double cost = value[start];
        // BOBYQA needs two variables at least; one is searched with a
        // second, idle one.
        const bool padded = d == 1;
        std::vector<double> v = u;
        if (padded)
            v.push_back(0.5);
        try {
            nlopt::opt local(nlopt::LN_BOBYQA, static_cast<unsigned>(v.size()));
            std::vector<double> lower(v.size(), 0.0), upper(v.size(), 1.0);
            for (std::size_t k = 0; k < d; ++k)
                if (count[k] == 1)
                    upper[k] = 0.0;
            local.set_lower_bounds(lower);
            local.set_upper_bounds(upper);
            local.set_xtol_abs(1e-14);
            local.set_ftol_abs(1e-16);
            local.set_maxeval(static_cast<int>(400 * v.size()));
            std::vector<double> step(v.size(), std::min(cell, 0.25));
            for (std::size_t k = 0; k < d; ++k)
                if (count[k] == 1)
                    step[k] = 0.0;
            local.set_initial_step(step);
            struct Wrapped {
                Context* inner;
                std::size_t d;
                static double cost(const std::vector<double>& v, std::vector<double>& grad, void* data)
                {
                    Wrapped& w = *static_cast<Wrapped*>(data);
                    return Context::cost(std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(w.d)),
                                         grad, w.inner);
                }
            } wrapped{&context, d};
            local.set_min_objective(&Wrapped::cost, &wrapped);
            double polished = cost;
            local.optimize(v, polished);
            v.resize(d);
            if (polished < cost) {
                u = v;
                cost = polished;
            }
        } catch (const std::exception&) {
            // A roundoff-limited run keeps the best point it had.
            v.resize(d);
            std::vector<double> none;
            const double at = Context::cost(v, none, &context);
            if (at < cost) {
                u = v;
                cost = at;
            }
        }
        bool known = false;
        for (Found& f : found) {
            double distance = 0.0;
            for (std::size_t k = 0; k < d; ++k)
                distance = std::max(distance, std::fabs(f.u[k] - u[k]));
            if (distance < kSameSolution) {
                known = true;
                if (cost < f.cost)
                    f = Found{u, cost};
                break;
            }
        }
        if (!known)
            found.push_back(Found{u, cost});
    }
    // A target free to move leaves a line of equally good placements; the
    // starts along it polish to points of that one line. Two maxima joined
    // by a straight path on which the overlap never drops by more than
    // kSameRidge are one solution: the better of them stands for both.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.cost < b.cost; });
    std::vector<Found> distinct;
    for (const Found& f : found) {
        bool joined = false;
        for (const Found& kept : distinct) {
            joined = true;
            for (int k = 1; k < 8 && joined; ++k) {
                std::vector<double> u(d);
                for (std::size_t i = 0; i < d; ++i)
                    u[i] = kept.u[i] + (f.u[i] - kept.u[i]) * k / 8.0;
                std::vector<double> none;
                joined = Context::cost(u, none, &context) <= f.cost + kSameRidge;
            }
            if (joined)
                break;
        }
        if (!joined)
            distinct.push_back(f);
    }
    return distinct;
}

// The beam where it leaves the element, per plane, with the planes' M^2.
std::optional<ModeMatch::Beam> designBeam(const Setup& setup, const std::string& element, std::string* message)
{
    const std::optional<std::size_t> at = ParameterRef::elementOf(setup, element, message);
    if (!at)
        return std::nullopt;
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(setup, message);
    if (!a)
        return std::nullopt;
    ModeMatch::Beam beam;
    ModeMatch::Plane* planes[2] = {&beam.x, &beam.y};
    const BeamAnalysis::Element& e = a->elements[*at];
    for (int p = 0; p < 2; ++p) {
        const std::optional<Q>& q = e.qOut[p];
        if (!q || !a->reading(q, p)) {
            if (message)
                *message = "the design has no beam in " + std::string(p == 0 ? "x" : "y") + " at element '" + element
                           + "'" + (a->configuration == BeamPath::open ? "" : ": the cavity is not stable");
            return std::nullopt;
        }
        // Q's convention: q = (z - waist) + i zR at the element's exit, z = 0.
        planes[p]->waistZ = -q->Real();
        planes[p]->rayleigh = std::fabs(q->Imag());
    }
    beam.m2x = a->x.m2;
    beam.m2y = a->y.m2;
    beam.start = 0.0;
    return beam;
}

nlohmann::ordered_json number(double v)
{
    return AnalysisReport::number(v);
}

} // namespace

double ModeMatch::overlap(std::complex<double> q1, std::complex<double> q2)
{
    const double denominator = std::norm(std::conj(q1) - q2);
    const double eta = 4.0 * std::fabs(q1.imag() * q2.imag()) / denominator;
    return std::isfinite(eta) ? std::min(eta, 1.0) : 0.0;
}

ModeMatch::Beam ModeMatch::waist(double w0, double z, double m2, double wavelength)
{
    // The embedded Gaussian's radius is w0 / sqrt(M^2): zR = pi w0^2 / (M^2 lambda).
    const double zR = kPi * w0 * w0 / (m2 * wavelength);
    Beam b;
    b.x = Plane{z, zR};
    b.y = Plane{z, zR};
    b.m2x = m2;
    b.m2y = m2;
    return b;
}

ModeMatch::Target ModeMatch::waistTarget(double w0, double wavelength, double lo, double hi)
{
    Target t;
    t.rayleigh[0] = t.rayleigh[1] = kPi * w0 * w0 / wavelength;
    t.lo = lo;
    t.hi = hi;
    return t;
}

std::optional<ModeMatch::Beam> ModeMatch::beamFromDesign(const Setup& setup, const std::string& element,
                                                         std::string* message)
{
    return designBeam(setup, element, message);
}

std::optional<ModeMatch::Target> ModeMatch::targetFromDesign(const Setup& setup, const std::string& element,
                                                             double lo, double hi, std::string* message)
{
    const std::optional<Beam> b = designBeam(setup, element, message);
    if (!b)
        return std::nullopt;
    Target t;
    // The element's plane is Z; the mode's waist lies -Re q from it.
    t.offset[0] = b->x.waistZ;
    t.offset[1] = b->y.waistZ;
    t.rayleigh[0] = b->x.rayleigh;
    t.rayleigh[1] = b->y.rayleigh;
    t.lo = lo;
    t.hi = hi;
    return t;
}

std::vector<double> ModeMatch::stockLenses()
{
    const double positive[] = {25, 30, 35, 40, 45, 50, 60, 75, 80, 100, 125, 150, 175, 200,
                               250, 300, 400, 500, 750, 1000};
    std::vector<double> list(std::begin(positive), std::end(positive));
    for (double f : positive)
        list.push_back(-f);
    return list;
}

std::optional<ModeMatch::Result> ModeMatch::solve(const Problem& problem, const Progress& progress,
                                                  std::string* message)
{
    auto refuse = [message](const std::string& why) -> std::optional<Result> {
        if (message)
            *message = why;
        return std::nullopt;
    };
    if (!(problem.wavelength > 0.0) || !isFinite(problem.wavelength))
        return refuse("the wavelength must be a positive number");
    const Beam& s = problem.source;
    for (const Plane* p : {&s.x, &s.y})
        if (!isFinite(p->waistZ) || !(p->rayleigh > 0.0) || !isFinite(p->rayleigh))
            return refuse("the source beam needs a finite waist position and a positive, finite waist radius");
    if (!(s.m2x >= 1.0) || !(s.m2y >= 1.0) || !isFinite(s.m2x) || !isFinite(s.m2y))
        return refuse("M^2 must be a finite number of at least 1");
    if (std::isnan(s.start) || s.start == inf)
        return refuse("the source must start at a finite position");
    const Target& t = problem.target;
    for (int p = 0; p < 2; ++p)
        if (!isFinite(t.offset[p]) || !(t.rayleigh[p] > 0.0) || !isFinite(t.rayleigh[p]))
            return refuse("the target needs a positive, finite waist radius");
    if (std::isnan(t.lo) || std::isnan(t.hi) || t.lo == inf || t.hi == -inf || t.lo > t.hi)
        return refuse("the target's position range must run from low to high (" + text(t.lo) + ".." + text(t.hi)
                      + ")");
    if (problem.lenses.empty() || problem.lenses.size() > 2)
        return refuse("mode matching takes one or two lenses, not " + std::to_string(problem.lenses.size()));
    if (!(problem.minSpacing >= 0.0) || !isFinite(problem.minSpacing))
        return refuse("the minimum spacing must be a finite number of at least 0 mm");
    if (!(problem.minOverlap >= 0.0) || !(problem.minOverlap <= 1.0))
        return refuse("the minimum overlap must lie between 0 and 1");

    // Per lens the focal lengths it may take, duplicates dropped.
    std::vector<std::vector<double>> lists;
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < problem.lenses.size(); ++i) {
        const Lens& lens = problem.lenses[i];
        const std::string which = "lens " + std::to_string(i + 1);
        if (!isFinite(lens.from) || !isFinite(lens.to) || lens.from > lens.to)
            return refuse("the region of " + which + " must run from low to high with finite ends, not "
                          + text(lens.from) + ".." + text(lens.to));
        std::vector<double> list;
        if (lens.focalLengths.empty()) {
            if (!isFinite(lens.freeFrom) || !isFinite(lens.freeTo) || lens.freeFrom == 0.0 || lens.freeTo == 0.0
                || (lens.freeFrom < 0.0) != (lens.freeTo < 0.0) || lens.freeFrom > lens.freeTo)
                return refuse("the free focal length of " + which
                              + " needs finite bounds of one sign, low to high, not " + text(lens.freeFrom) + ".."
                              + text(lens.freeTo));
        } else {
            if (lens.focalLengths.size() > maxLenses)
                return refuse("the list of " + which + " has " + std::to_string(lens.focalLengths.size())
                              + " focal lengths; at most " + std::to_string(maxLenses) + " are searched");
            for (double f : lens.focalLengths) {
                if (!isFinite(f) || f == 0.0)
                    return refuse("focal length " + text(f) + " of " + which + " is not a finite number other than 0");
                if (std::find(list.begin(), list.end(), f) == list.end())
                    list.push_back(f);
            }
        }
        combinations *= std::max<std::size_t>(list.size(), 1);
        lists.push_back(std::move(list));
    }
    if (combinations > maxCombinations)
        return refuse(std::to_string(combinations) + " combinations of focal lengths are too many: at most "
                      + std::to_string(maxCombinations) + " are searched; shorten the list");

    Result result;
    result.combinations = combinations;
    std::vector<Slot> slots(problem.lenses.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Lens& lens = problem.lenses[i];
        slots[i].zLo = std::max(lens.from, s.start);
        slots[i].zHi = std::min(lens.to, t.hi);
        if (lists[i].empty()) {
            slots[i].free = true;
            slots[i].powerLo = 1.0 / lens.freeTo;
            slots[i].powerHi = 1.0 / lens.freeFrom;
        }
    }
    // A region the source or the target leaves no room in holds no lens.
    bool room = true;
    for (const Slot& slot : slots)
        room = room && slot.zLo <= slot.zHi;
    if (slots.size() == 2)
        room = room && slots[0].zLo + problem.minSpacing <= slots[1].zHi;

    std::vector<std::size_t> pick(slots.size(), 0);
    for (std::size_t done = 0; room && done < combinations; ++done) {
        for (std::size_t i = 0, rest = done; i < slots.size(); ++i) {
            const std::size_t size = std::max<std::size_t>(lists[i].size(), 1);
            pick[i] = rest % size;
            rest /= size;
            if (!slots[i].free)
                slots[i].f = lists[i][pick[i]];
        }
        Search search(problem, slots);
        for (const Found& f : searchCombination(search)) {
            std::vector<double> x = search.toX(f.u);
            // A maximum on a constraint lies a hair beyond it under the
            // penalty: back onto it.
            if (slots.size() == 2 && x[1] < x[0] + problem.minSpacing)
                x[1] = std::min(x[0] + problem.minSpacing, slots[1].zHi);
            if (slots.size() == 2 && x[1] < x[0] + problem.minSpacing)
                x[0] = x[1] - problem.minSpacing;
            if (t.lo == t.hi)
                x[slots.size() - 1] = std::min(x[slots.size() - 1], t.lo);
            const Evaluation e = search.evaluate(x);
            bool inside = e.violation == 0.0;
            for (std::size_t i = 0; i < slots.size(); ++i)
                inside = inside && x[i] >= slots[i].zLo && x[i] <= slots[i].zHi;
            if (!inside || !(e.eta >= problem.minOverlap))
                continue;
            Solution solution;
            double z[2], fl[2];
            search.lenses(x, z, fl);
            for (std::size_t i = 0; i < slots.size(); ++i)
                solution.lenses.push_back(PlacedLens{fl[i], z[i]});
            solution.overlap = e.eta;
            solution.overlapX = e.eta2[0];
            solution.overlapY = e.eta2[1];
            solution.targetZ = e.Z;
            const double m2[2] = {s.m2x, s.m2y};
            for (int p = 0; p < 2; ++p) {
                solution.waistZ[p] = e.waistZ[p];
                // Real radius: sqrt(M^2) times the embedded w0 = sqrt(zR lambda / pi).
                solution.waistW[p] = std::sqrt(m2[p] * e.waistRayleigh[p] * problem.wavelength / kPi);
            }
            // Central differences of a micrometre, the target held in place.
            constexpr double h = 1e-3;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                std::vector<double> up = x, down = x;
                up[i] += h;
                down[i] -= h;
                const double a = search.evaluate(up, &e.Z).eta;
                const double b = search.evaluate(down, &e.Z).eta;
                const double slope = (a - b) / (2.0 * h);
                const double curvature = (a - 2.0 * e.eta + b) / (h * h);
                solution.sensitivity = std::max(solution.sensitivity, std::fabs(slope) + 0.5 * std::fabs(curvature));
            }
            result.solutions.push_back(std::move(solution));
        }
        if (progress && !progress(static_cast<double>(done + 1) / static_cast<double>(combinations))) {
            result.cancelled = true;
            break;
        }
    }
    auto rank = [](const Solution& s) { return std::llround(s.overlap / kOverlapResolution); };
    std::stable_sort(result.solutions.begin(), result.solutions.end(), [&](const Solution& a, const Solution& b) {
        const long long ra = rank(a), rb = rank(b);
        return ra != rb ? ra > rb : a.sensitivity < b.sensitivity;
    });
    return result;
}

Setup ModeMatch::toSetup(const Problem& problem, const Solution& solution)
{
    Setup setup;
    setup.configuration = BeamPath::open;
    setup.wavelength = problem.wavelength * 1000.0;
    setup.description = "Mode matching: overlap " + text(solution.overlap);
    const Beam& s = problem.source;
    double start = s.start;
    if (!std::isfinite(start))
        start = std::min({s.x.waistZ, s.y.waistZ, solution.lenses.empty() ? 0.0 : solution.lenses.front().z});
    Setup::InitialBeam initial;
    const Plane* planes[2] = {&s.x, &s.y};
    Setup::Beam* beams[2] = {&initial.x, &initial.y};
    const double m2[2] = {s.m2x, s.m2y};
    for (int p = 0; p < 2; ++p) {
        // q = (z - waist) + i zR where the path starts: R = |q|^2 / Re q,
        // embedded w^2 = lambda |q|^2 / (pi Im q); the typed radius is the real one.
        const cplx q(start - planes[p]->waistZ, planes[p]->rayleigh);
        beams[p]->R = q.real() == 0.0 ? inf : std::norm(q) / q.real();
        beams[p]->w = std::sqrt(m2[p] * problem.wavelength * std::norm(q) / (kPi * q.imag()));
        beams[p]->m2 = m2[p];
    }
    setup.initialBeam = initial;
    double at = start;
    int gap = 0;
    auto propagate = [&](double to) {
        if (to > at)
            setup.elements.push_back({MatrixGenerator::propagation, "Gap " + std::to_string(++gap), {{"d", to - at}}});
        at = std::max(at, to);
    };
    for (std::size_t i = 0; i < solution.lenses.size(); ++i) {
        propagate(solution.lenses[i].z);
        setup.elements.push_back(
            {MatrixGenerator::lens, "L" + std::to_string(i + 1), {{"f", solution.lenses[i].f}}});
    }
    propagate(solution.targetZ);
    return setup;
}

nlohmann::ordered_json ModeMatch::toJson(const Result& result)
{
    using Json = nlohmann::ordered_json;
    Json solutions = Json::array();
    for (const Solution& s : result.solutions) {
        Json j = Json::object();
        Json lenses = Json::array();
        for (const PlacedLens& l : s.lenses) {
            Json lens = Json::object();
            lens["f_mm"] = number(l.f);
            lens["z_mm"] = number(l.z);
            lenses.push_back(std::move(lens));
        }
        j["lenses"] = std::move(lenses);
        j["overlap"] = number(s.overlap);
        j["sensitivity_per_mm"] = number(s.sensitivity);
        Json waist = Json::object();
        waist["w_mm"] = number(s.waistW[0]);
        waist["z_mm"] = number(s.waistZ[0]);
        j["waist"] = std::move(waist);
        solutions.push_back(std::move(j));
    }
    Json doc = Json::object();
    doc["solutions"] = std::move(solutions);
    return doc;
}
