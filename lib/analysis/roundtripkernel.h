// The round trips of many variants of one design at once: the factors of
// RoundTrip (inner elements of a cavity's return pass crossed backwards),
// each element's matrix either fixed for the whole run, shared by every
// variant of a call (set between calls), or one per variant. The stability
// map, StabilityGrid, Sweep (and with it the parameter plot), Tolerance,
// the solver's sampled points (SolveCost) and the mode matcher's grid of
// lens placements (an open path: its system matrix) form all their round
// trips here.
//
// Every variant's round trip is bit for bit the matrix BeamPath::systemMatrix
// forms for that variant: the same factors, multiplied one by one from the
// left starting with the unit matrix, each product by the formula of
// GaussMatrix::operator*, in IEEE arithmetic without fused multiply-adds.
// Only the factors in front of the first one that is not fixed are
// multiplied once, as the path multiplies them. A point exactly on the edge
// of stability (A + D = +-2, common with round values) is thereby judged
// as the path judges it.
//
// The variants are laid out as structure of arrays and formed in vector
// registers, two independent chains of products side by side (each chain's
// products fill the time the other waits for its last one): 2 x 4 variants
// with AVX2 where the processor has it, 2 x 2 with the baseline instruction
// set otherwise. Both give the same bits; each lane performs the scalar
// operations in the scalar order. The environment variable QUON_ISA=baseline
// (read once) or useInstructionSet() forces the baseline path.
#ifndef QUON_LIB_ANALYSIS_ROUNDTRIPKERNEL_H
#define QUON_LIB_ANALYSIS_ROUNDTRIPKERNEL_H

#include <cstddef>
#include <vector>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/q.h"

class BeamPath;

class RoundTripKernel {
public:
    // How an element's matrix varies.
    enum Source : unsigned char {
        fixed,       // generated once, by the constructor
        shared,      // one for all variants, given by setShared
        perVariant,  // one per variant, given by setVariant
    };

    enum InstructionSet { baseline, avx2 };

    // The round trip of 'plane' of the path with 'source' per element index
    // (missing entries count as fixed) for up to 'variants' variants. The
    // fixed elements are generated here; the others start as unit matrices.
    // known() is false for a configuration that is none of open, cavity and
    // ring. Throws std::bad_alloc when the tables do not fit.
    RoundTripKernel(const BeamPath& path, Q::beamPlane_ plane, const std::vector<Source>& source,
                    std::size_t variants);
    RoundTripKernel(const RoundTripKernel&) = delete;
    RoundTripKernel& operator=(const RoundTripKernel&) = delete;
    RoundTripKernel(RoundTripKernel&&) = default;

    bool known() const { return isKnown; }
    Q::beamPlane_ plane() const { return tripPlane; }
    std::size_t variants() const { return capacity; }

    // The forward matrix of a shared element (its backward one is formed
    // here where the round trip crosses it backwards).
    void setShared(std::size_t element, const GaussMatrix& forward);
    // The forward matrix of a per-variant element for variant v < variants().
    // Inline: a sweep sets one per value and plane.
    void setVariant(std::size_t v, std::size_t element, const GaussMatrix& forward)
    {
        if (element >= sources.size() || v >= capacity)
            return;
        if (forwardAt[element] != none)
            put(forwardAt[element] + v, padded, forward);
        if (backwardAt[element] != none) {
            if (forward.A == forward.D && forward.indexRatio == 1.0)  // RoundTrip::symmetric
                put(backwardAt[element] + v, padded, forward);
            else
                setBackward(v, element, forward);
        }
    }

    // The round trip of variant v, formed alone.
    GaussMatrix product(std::size_t v) const;
    // GaussMatrix::isStable of the round trips of variants first ..
    // first + count - 1 (within variants()), 1 or 0 each. With 'only', a
    // variant whose only[i] is 0 is marked 0 and may not be formed at all
    // (the second plane where the first is unstable); only may be out.
    void stable(std::size_t first, std::size_t count, unsigned char* out,
                const unsigned char* only = nullptr) const;
    // Their coefficients.
    void matrices(std::size_t first, std::size_t count, double* A, double* B, double* C,
                  double* D) const;

    // The instruction set in use, and its name ("avx2", "baseline").
    static InstructionSet instructionSet();
    static const char* instructionSetName();
    // Uses 'set' from now on, in every thread; false (and no change) when
    // the processor lacks it.
    static bool useInstructionSet(InstructionSet set);
    static bool supports(InstructionSet set);

    // Variants formed by one step of the vector code: the ends of every
    // table are padded so that a step may run past the last variant.
    static constexpr std::size_t maxStep = 8;

    // A factor after the lead: coefficient c of variant v lies at
    // data[offset + c * stride + (v & mask)]. Shared and fixed factors are
    // held maxStep times over with mask 0, so every variant reads the same
    // values and the vector code loads them as it loads a per-variant one.
    struct Factor {
        std::size_t offset;
        std::size_t stride;
        std::size_t mask;
    };

private:
    static constexpr std::size_t none = ~std::size_t(0);

    void put(std::size_t at, std::size_t stride, const GaussMatrix& m)
    {
        double* p = data.data() + at;
        p[0] = m.A;
        p[stride] = m.B;
        p[2 * stride] = m.C;
        p[3 * stride] = m.D;
    }
    void write(std::size_t offset, std::size_t stride, std::size_t v, const GaussMatrix& m)
    {
        put(offset + v, stride, m);
    }
    void setBackward(std::size_t v, std::size_t element, const GaussMatrix& forward);
    void run(std::size_t first, std::size_t count, double* A, double* B, double* C, double* D,
             unsigned char* marks, const unsigned char* gate) const;

    bool isKnown = false;
    Q::beamPlane_ tripPlane;
    std::size_t capacity;
    std::size_t padded;  // capacity + maxStep
    // Per element index: offsets of its forward and backward tables, or
    // none when the factors after the lead do not use it that way.
    std::vector<std::size_t> forwardAt, backwardAt;
    std::vector<Source> sources;
    std::vector<double> data;
    GaussMatrix lead;            // the fixed factors in front of all others
    std::vector<Factor> factor;  // the others, left to right
};

#endif // QUON_LIB_ANALYSIS_ROUNDTRIPKERNEL_H
