#include "lib/analysis/roundtripkernel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/roundtrip.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define QUON_KERNEL_X86 1
#else
#define QUON_KERNEL_X86 0
#endif

namespace {

constexpr std::size_t maxStep = RoundTripKernel::maxStep;

// Two doubles: SSE2, part of every x86-64, and a plain pair elsewhere.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
#if QUON_KERNEL_X86
typedef double Quad __attribute__((vector_size(4 * sizeof(double))));
#endif

struct Job {
    const double* data;
    const RoundTripKernel::Factor* factor;
    std::size_t factors;
    const double* lead;  // A, B, C, D, each maxStep times over
    std::size_t first, count;
    double *A, *B, *C, *D;  // the coefficients, when marks is null
    // Otherwise GaussMatrix::isStable of each round trip goes here, and
    // only where gate (when given) is nonzero; a step of variants whose
    // gates are all zero is not formed.
    unsigned char* marks;
    const unsigned char* gate;
};

// The marks of one step of variants, one byte each, as one integer whose
// bytes lie in memory in variant order: a step's marks are formed, gated
// and stored as a whole. Stored byte by byte, then read back as a whole,
// they cost a failed store-to-load forwarding each step, a tenth of the
// map's time.
template <std::size_t Step>
struct MarkWord;
template <>
struct MarkWord<4> {
    using type = std::uint32_t;
};
template <>
struct MarkWord<8> {
    using type = std::uint64_t;
};

constexpr bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Byte i of the result (in memory order) is 1 where lane i of the two
// chains' comparison results (all bits of a lane set, or none) is set.
// Taken by reference: a 32-byte vector passed by value draws a note on the
// calling convention from GCC, though the call is always inlined.
template <typename M>
inline __attribute__((always_inline)) typename MarkWord<2 * sizeof(M) / sizeof(double)>::type
packMarks(const M& s0, const M& s1)
{
    constexpr std::size_t W = sizeof(M) / sizeof(double);
    using Word = typename MarkWord<2 * W>::type;
    Word word = 0;
    for (std::size_t i = 0; i < W; ++i) {
        const std::size_t b0 = littleEndian ? i : 2 * W - 1 - i;
        const std::size_t b1 = littleEndian ? i + W : W - 1 - i;
        word |= static_cast<Word>(s0[i] & 1) << (8 * b0);
        word |= static_cast<Word>(s1[i] & 1) << (8 * b1);
    }
    return word;
}

// The bytes p[0 .. n-1] as a word (the rest zero): a copy of a fixed size
// for a full step, since one of variable size is a slow string move.
template <typename Word>
inline __attribute__((always_inline)) Word loadWord(const unsigned char* p, std::size_t n)
{
    Word word = 0;
    if (n == sizeof(Word))
        std::memcpy(&word, p, sizeof(Word));
    else
        std::memcpy(&word, p, std::min(n, sizeof(Word)));
    return word;
}

template <typename Word>
inline __attribute__((always_inline)) void storeWord(Word word, unsigned char* p, std::size_t n)
{
    if (n == sizeof(Word))
        std::memcpy(p, &word, sizeof(Word));
    else
        std::memcpy(p, &word, std::min(n, sizeof(Word)));
}

// The coefficients x0 (first chain) and x1 (second) of a step's variants
// to out[0 .. n-1]: stored whole for a full step.
template <typename V>
inline __attribute__((always_inline)) void storeStep(double* out, const V& x0, const V& x1,
                                                    std::size_t n)
{
    constexpr std::size_t W = sizeof(V) / sizeof(double);
    if (n == 2 * W) {
        std::memcpy(out, &x0, sizeof(V));
        std::memcpy(out + W, &x1, sizeof(V));
        return;
    }
    // Lane by lane, each index a constant once unrolled: copying the
    // vectors into an array first kept the chains in memory throughout the
    // baseline loop.
    for (std::size_t i = 0; i < W; ++i) {
        if (i < n)
            out[i] = x0[i];
        if (W + i < n)
            out[W + i] = x1[i];
    }
}

// The vector code for lanes of type V, two chains of lanes side by side.
// Inlined into one function per instruction set, so that each copy is
// compiled for its own set; vectors never cross a call (their passing
// differs between the sets). The loads are memcpy: the tables hold doubles.
template <typename V>
inline __attribute__((always_inline)) void formBlocks(const Job& job)
{
    constexpr std::size_t W = sizeof(V) / sizeof(double);
    constexpr std::size_t step = 2 * W;
    static_assert(step <= maxStep, "the tables are padded for maxStep variants");
    using Word = typename MarkWord<step>::type;
    const std::size_t end = job.first + job.count;
    for (std::size_t v = job.first; v < end; v += step) {
        const std::size_t n = std::min(step, end - v);
        const std::size_t at = v - job.first;
        if (job.gate && loadWord<Word>(job.gate + at, n) == 0) {
            std::memset(job.marks + at, 0, n);
            continue;
        }
        V a0, b0, c0, d0;
        std::memcpy(&a0, job.lead, sizeof(V));
        std::memcpy(&b0, job.lead + maxStep, sizeof(V));
        std::memcpy(&c0, job.lead + 2 * maxStep, sizeof(V));
        std::memcpy(&d0, job.lead + 3 * maxStep, sizeof(V));
        V a1 = a0, b1 = b0, c1 = c0, d1 = d0;
        for (std::size_t k = 0; k < job.factors; ++k) {
            const RoundTripKernel::Factor& f = job.factor[k];
            const double* p = job.data + f.offset + (v & f.mask);
            const std::size_t s = f.stride;
            // GaussMatrix::operator*, operand for operand; one chain after
            // the other in the source, so that the factor's coefficients of
            // one chain are dead before the other's are loaded.
            V mA, mB, mC, mD;
            std::memcpy(&mA, p, sizeof(V));
            std::memcpy(&mB, p + s, sizeof(V));
            std::memcpy(&mC, p + 2 * s, sizeof(V));
            std::memcpy(&mD, p + 3 * s, sizeof(V));
            const V na0 = a0 * mA + b0 * mC;
            const V nb0 = a0 * mB + b0 * mD;
            const V nc0 = c0 * mA + d0 * mC;
            const V nd0 = c0 * mB + d0 * mD;
            a0 = na0;
            b0 = nb0;
            c0 = nc0;
            d0 = nd0;
            std::memcpy(&mA, p + W, sizeof(V));
            std::memcpy(&mB, p + s + W, sizeof(V));
            std::memcpy(&mC, p + 2 * s + W, sizeof(V));
            std::memcpy(&mD, p + 3 * s + W, sizeof(V));
            const V na1 = a1 * mA + b1 * mC;
            const V nb1 = a1 * mB + b1 * mD;
            const V nc1 = c1 * mA + d1 * mC;
            const V nd1 = c1 * mB + d1 * mD;
            a1 = na1;
            b1 = nb1;
            c1 = nc1;
            d1 = nd1;
        }
        if (job.marks) {
            // GaussMatrix::isStable, lane by lane: 0 <= (A + D + 2) / 4 <= 1.
            const V x0 = (a0 + d0 + 2.0) / 4.0;
            const V x1 = (a1 + d1 + 2.0) / 4.0;
            Word mark = packMarks((x0 >= 0.0) & (x0 <= 1.0), (x1 >= 0.0) & (x1 <= 1.0));
            if (job.gate)
                mark &= loadWord<Word>(job.gate + at, n);
            storeWord(mark, job.marks + at, n);
            continue;
        }
        // Each coefficient from its own registers: an array of pointers
        // to the chains kept them on the stack throughout.
        storeStep(job.A + at, a0, a1, n);
        storeStep(job.B + at, b0, b1, n);
        storeStep(job.C + at, c0, c1, n);
        storeStep(job.D + at, d0, d1, n);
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
    sources.assign(n, fixed);
    std::copy_n(source.begin(), std::min(n, source.size()), sources.begin());
    forwardAt.assign(n, none);
    backwardAt.assign(n, none);
    std::vector<GaussMatrix> forward(n);
    for (std::size_t k = 0; k < n; ++k)
        if (sources[k] == fixed)
            forward[k] = path.getElement(static_cast<unsigned int>(k))->generate(plane);

    int f = 0;
    for (; f < trip.factors(); ++f) {
        const std::size_t k = static_cast<std::size_t>(trip.element(f));
        if (sources[k] != fixed)
            break;
        lead = lead * trip.factor(f, forward[k]);
    }
    // The tables: one per element and direction that the factors after the
    // lead use.
    std::size_t size = 0;
    std::vector<std::pair<int, bool>> used;  // factor index, whether backwards
    for (; f < trip.factors(); ++f) {
        const std::size_t k = static_cast<std::size_t>(trip.element(f));
        std::size_t& at = trip.backwards(f) ? backwardAt[k] : forwardAt[k];
        const std::size_t stride = sources[k] == perVariant ? padded : maxStep;
        if (at == none) {
            at = size;
            size += 4 * stride;
        }
        factor.push_back(Factor{at, stride, sources[k] == perVariant ? ~std::size_t(0) : 0});
        used.emplace_back(f, trip.backwards(f));
    }
    data.assign(size, 0.0);
    const GaussMatrix unit(1, 0, 0, 1, 0);
    for (std::size_t i = 0; i < factor.size(); ++i) {
        const std::size_t k = static_cast<std::size_t>(trip.element(used[i].first));
        const GaussMatrix m = sources[k] == fixed ? trip.factor(used[i].first, forward[k]) : unit;
        const std::size_t lanes = sources[k] == perVariant ? padded : maxStep;
        for (std::size_t v = 0; v < lanes; ++v)
            write(factor[i].offset, factor[i].stride, v, m);
    }
}

void RoundTripKernel::setShared(std::size_t element, const GaussMatrix& forward)
{
    if (element >= sources.size())
        return;
    if (forwardAt[element] != none)
        for (std::size_t v = 0; v < maxStep; ++v)
            write(forwardAt[element], maxStep, v, forward);
    if (backwardAt[element] != none) {
        const GaussMatrix back = RoundTrip::reversed(forward);
        for (std::size_t v = 0; v < maxStep; ++v)
            write(backwardAt[element], maxStep, v, back);
    }
}

void RoundTripKernel::setBackward(std::size_t v, std::size_t element, const GaussMatrix& forward)
{
    put(backwardAt[element] + v, padded, RoundTrip::reversed(forward));
}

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
                          double* D, unsigned char* marks, const unsigned char* gate) const
{
    if (count == 0 || first >= capacity)
        return;
    count = std::min(count, capacity - first);
    // The factors in front of the first per-variant one are the same for
    // every variant of this call: their product, grouped as every lane would
    // group it, is formed once here.
    std::size_t shared = 0;
    GaussMatrix start = lead;
    for (; shared < factor.size() && factor[shared].mask == 0; ++shared) {
        const double* p = data.data() + factor[shared].offset;
        const std::size_t s = factor[shared].stride;
        start = start * GaussMatrix(p[0], p[s], p[2 * s], p[3 * s], 0.0);
    }
    double startTable[4 * maxStep];
    for (std::size_t v = 0; v < maxStep; ++v) {
        startTable[v] = start.A;
        startTable[maxStep + v] = start.B;
        startTable[2 * maxStep + v] = start.C;
        startTable[3 * maxStep + v] = start.D;
    }
    const Job job{data.data(), factor.data() + shared, factor.size() - shared, startTable, first, count,
                  A, B, C, D, marks, gate};
#if QUON_KERNEL_X86
    if (instructionSet() == avx2) {
        formAvx2(job);
        return;
    }
#endif
    formBaseline(job);
}

void RoundTripKernel::stable(std::size_t first, std::size_t count, unsigned char* out,
                             const unsigned char* only) const
{
    run(first, count, nullptr, nullptr, nullptr, nullptr, out, only);
}

void RoundTripKernel::matrices(std::size_t first, std::size_t count, double* A, double* B, double* C,
                               double* D) const
{
    run(first, count, A, B, C, D, nullptr, nullptr);
}
