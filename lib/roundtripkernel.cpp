/*
 * Multiplies the round-trip matrices of many variants of one beam path, several variants per
 * vector. The constructor folds the leading fixed factors into one matrix and lays the others out
 * in padded tables; setShared() and setVariant() then fill in the elements that are not fixed,
 * which count as unit matrices until set. stable() and matrices() run the vector code over a range
 * of variants, while product() forms a single variant from the same tables in scalar code. The
 * instruction set is one choice for the whole process, looked up at each run.
 */
#include "lib/roundtripkernel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "lib/beampath.h"
#include "lib/matrixgenerator.h"
#include "lib/roundtrip.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define QUON_KERNEL_X86 1
#else
#define QUON_KERNEL_X86 0
#endif

namespace {

// Stands in forwardAt and backwardAt for an element that has no table in that direction.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
constexpr std::size_t maxStep = RoundTripKernel::maxStep;

// Two doubles: SSE2, part of every x86-64, and a plain pair elsewhere.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
#if QUON_KERNEL_X86
typedef double Quad __attribute__((vector_size(4 * sizeof(double))));
#endif

// What one run needs, in a form that the code of either instruction set can take by reference. The
// pointers are borrowed from the kernel and its caller for the length of the run. Output index 0
// belongs to variant `first`, not to variant 0.
struct Job {
    const double* data;
    const RoundTripKernel::Factor* factor;
    std::size_t factors;
    const double* lead;  // A, B, C, D, each maxStep times over
    std::size_t first, count;
    double *A, *B, *C, *D;  // B, C, D unused when traceOnly
    bool traceOnly;         // A receives (A + D + 2) / 4, as isStable forms it
};

// The vector code for lanes of type V, two chains of lanes side by side.
// Inlined into one function per instruction set, so that each copy is
// compiled for its own set; vectors never cross a call (their passing
// differs between the sets). The loads are memcpy: the tables hold doubles.
template <typename V>
inline __attribute__((always_inline)) void formBlocks(const Job& job)
{
    // A Pair has 2 lanes and a Quad 4, so one step covers 4 or 8 variants.
    constexpr std::size_t W = sizeof(V) / sizeof(double);
    constexpr std::size_t step = 2 * W;
    static_assert(step <= maxStep, "the tables are padded for maxStep variants");
    const std::size_t end = job.first + job.count;
    // The last step may load lanes beyond `end`; the padding of the tables keeps those loads
    // inside the data. With 10 variants and a step of 8, the second step computes 8 lanes and
    // stores 2.
    for (std::size_t v = job.first; v < end; v += step) {
        V a0, b0, c0, d0;
        std::memcpy(&a0, job.lead, sizeof(V));
        std::memcpy(&b0, job.lead + maxStep, sizeof(V));
        std::memcpy(&c0, job.lead + 2 * maxStep, sizeof(V));
        std::memcpy(&d0, job.lead + 3 * maxStep, sizeof(V));
        // Both chains start from the lead and never depend on each other, so the processor can
        // overlap their arithmetic.
        V a1 = a0, b1 = b0, c1 = c0, d1 = d0;
        for (std::size_t k = 0; k < job.factors; ++k) {
            const RoundTripKernel::Factor& f = job.factor[k];
            // A mask of all ones selects the variant's own entry. A mask of zero leads every step
            // back to the same maxStep equal copies, so a matrix common to all variants needs no
            // full-length table.
            const double* p = job.data + f.offset + (v & f.mask);
            const std::size_t s = f.stride;
            V mA0, mB0, mC0, mD0, mA1, mB1, mC1, mD1;
            std::memcpy(&mA0, p, sizeof(V));
            std::memcpy(&mB0, p + s, sizeof(V));
            std::memcpy(&mC0, p + 2 * s, sizeof(V));
            std::memcpy(&mD0, p + 3 * s, sizeof(V));
            std::memcpy(&mA1, p + W, sizeof(V));
            std::memcpy(&mB1, p + s + W, sizeof(V));
            std::memcpy(&mC1, p + 2 * s + W, sizeof(V));
            std::memcpy(&mD1, p + 3 * s + W, sizeof(V));
            // GaussMatrix::operator*, operand for operand.
            const V na0 = a0 * mA0 + b0 * mC0;
            const V nb0 = a0 * mB0 + b0 * mD0;
            const V nc0 = c0 * mA0 + d0 * mC0;
            const V nd0 = c0 * mB0 + d0 * mD0;
            const V na1 = a1 * mA1 + b1 * mC1;
            const V nb1 = a1 * mB1 + b1 * mD1;
            const V nc1 = c1 * mA1 + d1 * mC1;
            const V nd1 = c1 * mB1 + d1 * mD1;
            // The old values are replaced only now, because each of the four sums above still
            // reads them.
            a0 = na0;
            b0 = nb0;
            c0 = nc0;
            d0 = nd0;
            a1 = na1;
            b1 = nb1;
            c1 = nc1;
            d1 = nd1;
        }
        // Lanes past the requested range are computed but not copied, so the caller's arrays need
        // only `count` entries.
        const std::size_t n = std::min(step, end - v);
        const std::size_t at = v - job.first;
        if (job.traceOnly) {
            // The value lies in 0 to 1 when A + D lies in -2 to 2: a trace of -2 gives 0, a trace
            // of 0 gives 0.5 and a trace of 2 gives 1.
            double x[step];
            const V x0 = (a0 + d0 + 2.0) / 4.0;
            const V x1 = (a1 + d1 + 2.0) / 4.0;
            std::memcpy(x, &x0, sizeof(V));
            std::memcpy(x + W, &x1, sizeof(V));
            std::memcpy(job.A + at, x, n * sizeof(double));
            continue;
        }
        double* out[4] = {job.A + at, job.B + at, job.C + at, job.D + at};
        const V* chain0[4] = {&a0, &b0, &c0, &d0};
        const V* chain1[4] = {&a1, &b1, &c1, &d1};
        for (int c = 0; c < 4; ++c) {
            double x[step];
            std::memcpy(x, chain0[c], sizeof(V));
            std::memcpy(x + W, chain1[c], sizeof(V));
            std::memcpy(out[c], x, n * sizeof(double));
        }
    }
}

void formBaseline(const Job& job)
{
    formBlocks<Pair>(job);
}

#if QUON_KERNEL_X86
// AVX2 without FMA: fused multiply-adds would round each lane differently
// from the scalar product.
__attribute__((target("avx2"))) void formAvx2(const Job& job)
{
    formBlocks<Quad>(job);
}
#endif

// Only the exact word "baseline" has an effect; with another value, or none, the processor
// decides.
int initialSet()
{
    const char* forced = std::getenv("QUON_ISA");
    if (forced && std::strcmp(forced, "baseline") == 0)
        return RoundTripKernel::baseline;
    return RoundTripKernel::supports(RoundTripKernel::avx2) ? RoundTripKernel::avx2
                                                            : RoundTripKernel::baseline;
}

std::atomic<int>& currentSet()
{
    // Set up on first use, which C++ makes safe between threads, so the environment is read once
    // and later changes to it go unnoticed.
    static std::atomic<int> set(initialSet());
    return set;
}

} // namespace

bool RoundTripKernel::supports(InstructionSet set)
{
    if (set == baseline)
        return true;
#if QUON_KERNEL_X86
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

RoundTripKernel::InstructionSet RoundTripKernel::instructionSet()
{
    return static_cast<InstructionSet>(currentSet().load(std::memory_order_relaxed));
}

const char* RoundTripKernel::instructionSetName()
{
    return instructionSet() == avx2 ? "avx2" : "baseline";
}

// Switches every kernel in the process from its next run on. A set the processor lacks is refused
// and the current one stays. Relaxed order is enough, as the value publishes no other data.
bool RoundTripKernel::useInstructionSet(InstructionSet set)
{
    if (!supports(set))
        return false;
    currentSet().store(set, std::memory_order_relaxed);
    return true;
}

RoundTripKernel::RoundTripKernel(const BeamPath& path, Q::beamPlane_ plane,
                                 const std::vector<Source>& source, std::size_t variants)
    : tripPlane(plane), capacity(variants), padded(variants + maxStep), lead(1, 0, 0, 1, 0)
{
    const RoundTrip trip(path.getConfiguration(), path.getElements());
    isKnown = trip.known();
    const std::size_t n = static_cast<std::size_t>(std::max(0, path.getElements()));
    // Elements the caller gave no source for count as fixed, and surplus entries are ignored.
    sources.assign(n, fixed);
    std::copy_n(source.begin(), std::min(n, source.size()), sources.begin());
    forwardAt.assign(n, none);
    backwardAt.assign(n, none);
    std::vector<GaussMatrix> forward(n);
    // Fixed matrices are taken from the path once, here, so later changes to those elements do not
    // reach the kernel. The other entries of `forward` are never read.
    for (std::size_t k = 0; k < n; ++k)
        if (sources[k] == fixed)
            forward[k] = path.getElement(static_cast<unsigned int>(k))->generate(plane);

    // Matrix products do not commute, so only the unbroken run of fixed factors at the left can be
    // folded. For fixed, fixed, perVariant, fixed the lead takes the first two, and the last keeps
    // a table of its own.
    int f = 0;
    for (; f < trip.factors(); ++f) {
        const std::size_t k = static_cast<std::size_t>(trip.element(f));
        if (sources[k] != fixed)
            break;
        lead = lead * trip.factor(f, forward[k]);
    }
    // The tables: the lead, then one per element and direction that the
    // factors after the lead use.
    std::size_t size = 4 * maxStep;
    std::vector<std::pair<int, bool>> used;  // factor index, whether backwards
    for (; f < trip.factors(); ++f) {
        const std::size_t k = static_cast<std::size_t>(trip.element(f));
        // A reference, so that the offset assigned below is remembered: a second factor with the
        // same element and direction shares the first one's table.
        std::size_t& at = trip.backwards(f) ? backwardAt[k] : forwardAt[k];
        const std::size_t stride = sources[k] == perVariant ? padded : maxStep;
        if (at == none) {
            at = size;
            size += 4 * stride;
        }
        // Offsets are stored rather than pointers, because the data is allocated only after all
        // table sizes are known.
        factor.push_back(Factor{at, stride, sources[k] == perVariant ? ~std::size_t(0) : 0});
        used.emplace_back(f, trip.backwards(f));
    }
    data.assign(size, 0.0);
    for (std::size_t v = 0; v < maxStep; ++v)
        write(leadAt, maxStep, v, lead);
    // Elements that are not fixed start as unit matrices. In perVariant tables the padding lanes
    // keep that value, since setVariant() stops at the capacity.
    const GaussMatrix unit(1, 0, 0, 1, 0);
    for (std::size_t i = 0; i < factor.size(); ++i) {
        const std::size_t k = static_cast<std::size_t>(trip.element(used[i].first));
        const GaussMatrix m = sources[k] == fixed ? trip.factor(used[i].first, forward[k]) : unit;
        const std::size_t lanes = sources[k] == perVariant ? padded : maxStep;
        for (std::size_t v = 0; v < lanes; ++v)
            write(factor[i].offset, factor[i].stride, v, m);
    }
}

// Stores one lane of a table. All A of a table lie together, then all B, C and D, each group
// `stride` apart: with stride 8, lane 3 goes to offset + 3, + 11, + 19 and + 27.
void RoundTripKernel::write(std::size_t offset, std::size_t stride, std::size_t v, const GaussMatrix& m)
{
    double* p = data.data() + offset + v;
    p[0] = m.A;
    p[stride] = m.B;
    p[2 * stride] = m.C;
    p[3 * stride] = m.D;
}

// Gives all variants the same matrix for one element. The element must not be declared perVariant,
// as the entries are written maxStep apart. An index past the path, or an element that has no
// table, changes nothing.
void RoundTripKernel::setShared(std::size_t element, const GaussMatrix& forward)
{
    if (element >= sources.size())
        return;
    if (forwardAt[element] != none)
        for (std::size_t v = 0; v < maxStep; ++v)
            write(forwardAt[element], maxStep, v, forward);
    // An element can be passed in both directions, so the reversed matrix must be renewed along
    // with the forward one.
    if (backwardAt[element] != none) {
        const GaussMatrix back = RoundTrip::reversed(forward);
        for (std::size_t v = 0; v < maxStep; ++v)
            write(backwardAt[element], maxStep, v, back);
    }
}

// Sets one element for one variant. The element must be declared perVariant, because the entries
// are written `padded` apart.
void RoundTripKernel::setVariant(std::size_t v, std::size_t element, const GaussMatrix& forward)
{
    if (element >= sources.size() || v >= capacity)
        return;
    if (forwardAt[element] != none)
        write(forwardAt[element], padded, v, forward);
    if (backwardAt[element] != none)
        write(backwardAt[element], padded, v, RoundTrip::reversed(forward));
}

// Multiplies from the left, starting at the lead, in the same order as formBlocks(), so the two
// group the factors alike.
GaussMatrix RoundTripKernel::product(std::size_t v) const
{
    GaussMatrix m = lead;
    for (const Factor& f : factor) {
        const double* p = data.data() + f.offset + (v & f.mask);
        m = m * GaussMatrix(p[0], p[f.stride], p[2 * f.stride], p[3 * f.stride], 0.0);
    }
    return m;
}

void RoundTripKernel::run(std::size_t first, std::size_t count, double* A, double* B, double* C,
                          double* D, bool traceOnly) const
{
    if (count == 0 || first >= capacity)
        return;
    // A range that runs past the capacity is cut, and output entries beyond the cut stay as they
    // were: 64 variants with first 60 and count 10 give 4 results.
    count = std::min(count, capacity - first);
    const Job job{data.data(), factor.data(), factor.size(), data.data() + leadAt, first, count,
                  A, B, C, D, traceOnly};
#if QUON_KERNEL_X86
    if (instructionSet() == avx2) {
        formAvx2(job);
        return;
    }
#endif
    formBaseline(job);
}

void RoundTripKernel::stable(std::size_t first, std::size_t count, unsigned char* out) const
{
    // Working in pieces keeps the buffer on the stack at a fixed size however many variants are
    // asked for.
    constexpr std::size_t piece = 512;
    double x[piece];
    for (std::size_t done = 0; done < count; done += piece) {
        const std::size_t n = std::min(piece, count - done);
        run(first + done, n, x, nullptr, nullptr, nullptr, true);
        // A value that is not a number fails both comparisons and counts as unstable.
        for (std::size_t i = 0; i < n; ++i)
            out[done + i] = x[i] >= 0.0 && x[i] <= 1.0;  // GaussMatrix::isStable
    }
}

// Entry i of each array belongs to variant first + i, so each must have room for `count` doubles.
void RoundTripKernel::matrices(std::size_t first, std::size_t count, double* A, double* B, double* C,
                               double* D) const
{
    run(first, count, A, B, C, D, false);
}
