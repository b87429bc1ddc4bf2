// How many built copies of a design work: N copies drawn from the spreads
// of a ToleranceSpec, each judged stable in both planes (a cavity's round
// trip, GaussMatrix::isStable; an open path always counts as stable) and,
// when there are targets, within every target's tolerance as the solver
// reads the targets (SolveProblem::achieved, SolveProblem::within).
//
// Reproducible by construction: the draws of sample i come from (seed, i)
// alone, through a counter-based hash, never from a generator shared along
// the samples. Any split of 0 .. N - 1 into ranges, evaluated anywhere (on
// threads, in other processes, on other machines of the same byte order)
// and joined in order with Partial::append, gives the result of one run
// over all N to the last bit: every sum kept across samples is an integer,
// and the floating-point statistics are formed once, in sample order, from
// the joined values.
//
// Stability alone is judged in batches by RoundTripKernel (several samples
// per vector instruction, the element matrices of the spread elements one
// per sample) on the threads of WorkerPool, bit for bit as
// BeamPath::systemMatrix judges each copy. Targets need the full
// BeamAnalysis of each stable copy, on the same threads (each with its own
// copy of the path; the analysis shares nothing between threads).
//
// "Harm" of a spread parameter: the correlation, over the samples, of the
// parameter's rank in its own distribution (its quantile, which for the
// drawn value is what the rank among infinitely many draws would be) with
// failure (1 failed, 0 passed): a rank correlation that needs no sorting
// and no per-sample record, so that it joins exactly. From -1 to 1;
// positive: copies with the parameter above its design value fail more
// often; 0 when every copy passed or every copy failed.
//
// Units: drawn values in each parameter's own unit, target quantities in
// theirs (SolveProblem).
#ifndef QUON_LIB_TOLERANCE_TOLERANCE_H
#define QUON_LIB_TOLERANCE_TOLERANCE_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/design/setup.h"
#include "lib/tolerance/tolerancespec.h"

class Tolerance {
public:
    // The joinable outcome of samples first .. first + count - 1.
    struct Partial {
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        std::uint64_t stable = 0;  // stable in both planes
        std::uint64_t passed = 0;  // stable and within every target
        // Per spread: sums over the samples of the rank r of the drawn value
        // (the top 32 bits of its quantile, flipped for a relative spread of
        // a negative value), of r * r, and of r over the failed samples;
        // 128-bit integers as {low word, high word}.
        struct RankSums {
            std::uint64_t r[2] = {0, 0};
            std::uint64_t squares[2] = {0, 0};
            std::uint64_t failed[2] = {0, 0};
        };
        std::vector<RankSums> ranks;
        // Per target, per sample: the quantity as read; not-a-number where
        // the copy has no beam.
        std::vector<std::vector<double>> values;

        // Joins the partial of the range that starts where this one ends.
        // False, and nothing changed, when it does not start there or does
        // not have as many spreads and targets.
        bool append(const Partial& next);
        // The partial as bytes, for other processes of the same byte order;
        // fromBytes gives none for anything toBytes did not write.
        std::string toBytes() const;
        static std::optional<Partial> fromBytes(const std::string& bytes);
    };

    // The distribution of one target quantity over the copies that have it
    // (a beam), in its unit; mean, standard deviation (N - 1) and the
    // percentiles (linear between the sorted values) are not-a-number
    // without any such copy.
    struct Summary {
        std::uint64_t count = 0;
        std::uint64_t within = 0;  // of them, within the target's tolerance
        double mean = 0.0, std = 0.0, min = 0.0, p05 = 0.0, p50 = 0.0, p95 = 0.0, max = 0.0;
    };

    struct Result {
        std::uint64_t samples = 0;
        std::uint64_t stable = 0;
        std::uint64_t passed = 0;
        double yield = 0.0;  // passed / samples
        // By target key ("OC:w", "length"), in the order of the targets.
        std::vector<std::pair<std::string, Summary>> quantities;
        // By spread key ("OC:ROC"), the most harmful (largest |harm|) first.
        std::vector<std::pair<std::string, double>> harm;
    };

    // Samples one run may draw: stability alone needs no memory per
    // sample; targets keep 8 bytes per sample and target.
    static constexpr std::uint64_t maxSamples = 1000000000;
    static constexpr std::uint64_t maxSamplesWithTargets = 100000000;

    // Samples first .. first + count - 1 of the spec's draws. threads 0
    // uses every core. None, with one line saying why in 'message': the
    // setup cannot become a path, its wavelength is not a positive finite
    // number of micrometres, an open path with targets has no initial
    // beam, the spec fails ToleranceSpec::check or names parameters the
    // setup lacks, or the range reaches past the caps above.
    static std::optional<Partial> evaluate(const Setup& setup, const ToleranceSpec& spec, std::uint64_t first,
                                           std::uint64_t count, unsigned threads = 0,
                                           std::string* message = nullptr);
    // The result of a whole run from its joined partial.
    static Result summarise(const ToleranceSpec& spec, const Partial& whole);
    // evaluate over 0 .. samples - 1, then summarise.
    static std::optional<Result> run(const Setup& setup, const ToleranceSpec& spec, std::uint64_t samples,
                                     unsigned threads = 0, std::string* message = nullptr);

    // {"yield", "samples", "stable", "passed", "quantities": {KEY: {"count",
    // "within", "mean", "std", "min", "p05", "p50", "p95", "max"}}, "harm":
    // {KEY: number}}; non-finite numbers as "inf", "-inf", "nan".
    static nlohmann::ordered_json toJson(const Result& result);

    // The draw of spread j for sample i: its quantile, in (0, 1), from 53
    // bits of a hash of (seed, i, j).
    static double quantile(std::uint64_t seed, std::uint64_t sample, std::size_t spread);
    // The inverse of the standard normal distribution function, 0 < u < 1.
    static double normalQuantile(double u);
};

#endif // QUON_LIB_TOLERANCE_TOLERANCE_H
