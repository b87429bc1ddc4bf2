/*
 * Estimates how often an optical setup still works when its parameters vary within given
 * tolerances, by drawing random samples and testing each one for stability and against targets.
 * evaluate turns the setup and the spec into a Job that the threads read in common, splits the
 * sample range among them, and lets evaluateRange fill one Partial per range. Partials hold
 * integer sums and per-sample values, so neighbouring ranges can be joined with append, or stored
 * and reloaded as bytes, before summarise turns the whole into yield, statistics and harm. Each
 * draw depends only on seed, sample number and spread number, which lets a range start anywhere.
 */
#include "lib/tolerance/tolerance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"
#include "lib/optics/roundtrip.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/analysis/workerpool.h"

namespace {

// The __extension__ keyword keeps pedantic builds from warning about a type outside ISO C++. The
// rank sums need 128 bits, since a single squared rank can already fill almost 64.
__extension__ typedef unsigned __int128 Wide;
__extension__ typedef __int128 SignedWide;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Samples per batch of the kernel: several vector steps, and the batch's
// tables stay in L1.
constexpr std::size_t kBatch = 64;
// A thread is only worth starting for this many samples.
constexpr std::uint64_t kMinSamplesPerThread = 4096;
// There is no terminating zero, so sizeof gives exactly the eight bytes that are written and
// compared.
constexpr char kMagic[8] = {'Q', 'T', 'O', 'L', 'P', 'A', 'R', '1'};

// SplitMix64's finaliser: every bit of the input moves about half the
// output bits.
inline std::uint64_t mix(std::uint64_t z)
{
    // Both steps, xor with a shifted copy and multiplication by an odd constant modulo 2^64, can
    // be undone, so different inputs give different outputs. Zero maps to zero, which is why the
    // callers add constants first.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// 64 random bits of spread j of sample i: a hash of the counter (i, j)
// keyed by the seed, so that any sample is drawn without the others.
inline std::uint64_t draw(std::uint64_t key, std::uint64_t sample, std::size_t spread)
{
    // The arithmetic wraps modulo 2^64 on purpose. For one sample, different spreads get different
    // counters because the multiplier is odd. Changing a constant here changes the samples that
    // belong to a seed.
    const std::uint64_t counter = mix(sample * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL)
                                  + (static_cast<std::uint64_t>(spread) + 1) * 0xD1B54A32D192ED03ULL;
    return mix(key ^ counter);
}

inline std::uint64_t keyOf(std::uint64_t seed)
{
    // The offset keeps seed 0 from becoming key 0, since mix(0) is 0.
    return mix(seed + 0x9E3779B97F4A7C15ULL);
}

// Maps the top 53 bits, as many as a double holds, to a probability that does not fall as the bits
// grow. The added half step keeps the low end off zero: bits of 0 give 2^-54, for which
// normalQuantile is still finite.
inline double quantileOf(std::uint64_t bits)
{
    return (static_cast<double>(bits >> 11) + 0.5) * 0x1.0p-53;
}

// Adds to a 128-bit number kept as two words, low half first. Partial stores its sums this way, so
// toBytes can write them as plain 64-bit words.
void add(std::uint64_t (&sum)[2], Wide value)
{
    Wide s = (static_cast<Wide>(sum[1]) << 64 | sum[0]) + value;
    sum[0] = static_cast<std::uint64_t>(s);
    sum[1] = static_cast<std::uint64_t>(s >> 64);
}

Wide wide(const std::uint64_t (&sum)[2])
{
    return static_cast<Wide>(sum[1]) << 64 | sum[0];
}

// One element whose parameters spread: its parameters as designed and
// which spread writes which of them.
struct Bound {
    // There is one Bound per element, even if several spreads write to it, so its matrices are
    // generated once per sample and plane. restore holds all parameters of the element, not just
    // those that spread.
    std::size_t element = 0;
    std::vector<double> restore;
    std::vector<std::pair<int, std::size_t>> writes;  // parameter index, spread index
};

// Everything the ranges share. It is complete before the threads start and is only read
// afterwards; spec is borrowed and must outlive the run.
struct Job {
    const ToleranceSpec* spec = nullptr;
    std::uint64_t key = 0;
    double lambda = 0.0;  // mm
    bool cavity = true;
    std::vector<double> nominal;  // per spread, as designed
    std::vector<bool> flip;       // per spread: a larger offset makes the value smaller
    std::vector<Bound> bound;
    // Set for both planes or for neither, which is why evaluateRange tests only the first. They
    // stay empty for a cavity and for an open path without targets.
    std::optional<Q> initial[2];
    double m2[2] = {1.0, 1.0};
};

// The value spread j takes for the 64 bits drawn.
inline double valueOf(const Job& job, std::size_t j, std::uint64_t bits)
{
    const ToleranceSpec::Spread& s = job.spec->spreads[j];
    const double u = quantileOf(bits);
    // z runs from -1 to 1 for a uniform spread, so half is the largest offset; for a normal one z
    // is a standard normal value and half is the standard deviation. With nominal 200, uniform and
    // u = 0.75, z is 0.5: an absolute half of 2 gives 201, and so does a relative half of 0.01.
    const double z = s.shape == ToleranceSpec::Shape::uniform ? 2.0 * u - 1.0 : Tolerance::normalQuantile(u);
    return s.kind == ToleranceSpec::Kind::absolute ? job.nominal[j] + s.half * z
                                                   : job.nominal[j] * (1.0 + s.half * z);
}

// The spread elements of one thread's path, their parameters found once.
struct Live {
    // The pointers lead into one particular path and into job.bound, so a Live must not outlive
    // either, nor be used with another thread's copy of the path.
    MatrixGenerator* generator = nullptr;
    std::size_t element = 0;
    std::vector<double*> parameter;  // every parameter, in the element's order
    const Bound* bound = nullptr;
};

std::vector<Live> liveElements(const Job& job, BeamPath& path)
{
    std::vector<Live> live;
    for (const Bound& b : job.bound) {
        Live l;
        l.generator = path.getElement(static_cast<unsigned int>(b.element));
        l.element = b.element;
        // parameter[k] and restore[k] must mean the same parameter. This holds because evaluate
        // filled restore by the same index, and the paths are copies of the one it read.
        for (std::size_t k = 0; k < b.restore.size(); ++k)
            l.parameter.push_back(l.generator->getParameter(static_cast<int>(k)));
        l.bound = &b;
        live.push_back(std::move(l));
    }
    return live;
}

// Writes the values of one sample into the path's spread elements; every
// other parameter back as designed (an element may rewrite its own
// parameters while it generates).
inline void setSample(const std::vector<Live>& live, const double* values)
{
    // The restore has to come before the writes, or it would wipe out the sample's values.
    // 'values' is one row with an entry per spread, in the order of the spec.
    for (const Live& l : live) {
        const Bound& b = *l.bound;
        for (std::size_t k = 0; k < b.restore.size(); ++k)
            *l.parameter[k] = b.restore[k];
        for (const auto& w : b.writes)
            *l.parameter[static_cast<std::size_t>(w.first)] = values[w.second];
    }
}

// Samples [begin, end) on a path of its own, into 'out' (whose range they are).
void evaluateRange(const Job& job, BeamPath& path, std::uint64_t begin, std::uint64_t end,
                   Tolerance::Partial& out)
{
    // The path is modified and keeps the last sample's values on return, so it must belong to this
    // call alone. 'out' must arrive with stable and passed at zero, since they are only added to.
    const std::size_t spreads = job.spec->spreads.size();
    const std::size_t targets = job.spec->targets.size();
    out.first = begin;
    out.count = end - begin;
    out.ranks.assign(spreads, Tolerance::Partial::RankSums());
    // Unstable samples are never analysed and keep this NaN, which summarise leaves out of the
    // statistics.
    out.values.assign(targets, std::vector<double>(static_cast<std::size_t>(end - begin), kNaN));

    // Elements without a spread stay fixed for the whole range; for the others setVariant supplies
    // a matrix per lane and plane.
    std::vector<RoundTripKernel::Source> source(static_cast<std::size_t>(path.getElements()),
                                                RoundTripKernel::fixed);
    for (const Bound& b : job.bound)
        source[b.element] = RoundTripKernel::perVariant;
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    std::unique_ptr<RoundTripKernel> trip[2];
    for (int p = 0; p < 2; ++p)
        trip[p].reset(new RoundTripKernel(path, planes[p], source, kBatch));

    const std::vector<Live> live = liveElements(job, path);
    std::vector<std::uint64_t> bits(kBatch * spreads);
    std::vector<double> values(kBatch * spreads);
    unsigned char stableX[kBatch], stableY[kBatch];
    std::vector<Wide> sumR(spreads, 0), sumSquares(spreads, 0), sumFailed(spreads, 0);

    for (std::uint64_t first = begin; first < end; first += kBatch) {
        // A range of 100 samples gives batches of 64 and 36; in the second, lanes 36 to 63 repeat
        // the sample of lane 35. n is at least 1 here, so n - 1 below cannot wrap.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, end - first));
        for (std::size_t i = 0; i < kBatch; ++i) {
            // Lanes past the end repeat the last sample and are not counted.
            const std::uint64_t sample = first + std::min(i, n - 1);
            std::uint64_t* b = bits.data() + i * spreads;
            double* v = values.data() + i * spreads;
            for (std::size_t j = 0; j < spreads; ++j) {
                b[j] = draw(job.key, sample, j);
                v[j] = valueOf(job, j, b[j]);
            }
            // The parameters must be in place before generate is called, because the matrices of
            // this lane are made from the path's current state.
            setSample(live, v);
            for (const Live& l : live)
                for (int p = 0; p < 2; ++p)
                    trip[p]->setVariant(i, l.element, l.generator->generate(planes[p]));
        }
        // Only stableY is read afterwards; the call for the second plane is handed the flags of
        // the first. An open path has no stability condition, so all its samples count as stable,
        // and without targets they all pass.
        if (job.cavity) {
            trip[0]->stable(0, kBatch, stableX);
            trip[1]->stable(0, kBatch, stableY, stableX);
        } else {
            std::fill(stableY, stableY + kBatch, 1);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const bool stable = stableY[i] != 0;
            bool pass = stable;
            if (stable && targets > 0) {
                // After the loop above, the path holds the values of the batch's last lane, so
                // those of sample i have to be written again before the analysis.
                setSample(live, values.data() + i * spreads);
                const BeamAnalysis a = job.initial[0]
                                           ? BeamAnalysis::analyse(path, job.lambda, job.initial[0], job.initial[1],
                                                                   job.m2[0], job.m2[1])
                                           : BeamAnalysis::analyse(path, job.lambda);
                // The loop does not stop at the first missed target, because the value of each
                // target is recorded for the statistics even when the sample has already failed.
                for (std::size_t t = 0; t < targets; ++t) {
                    double meanRadius = 0.0;
                    const SolveProblem::Target& target = job.spec->targets[t];
                    const double v = SolveProblem::achieved(a, target, &meanRadius);
                    out.values[t][static_cast<std::size_t>(first - begin) + i] = v;
                    pass = pass && SolveProblem::within(target, v, meanRadius);
                }
            }
            out.stable += stable;
            out.passed += pass;
            const std::uint64_t* b = bits.data() + i * spreads;
            for (std::size_t j = 0; j < spreads; ++j) {
                // The top 32 bits serve as the sample's rank, as they rise in the same order as
                // the quantile. Where a larger quantile means a smaller value, the complement
                // reverses them: 0 becomes 4294967295, so the rank follows the value itself.
                const std::uint64_t r = job.flip[j] ? ~b[j] >> 32 : b[j] >> 32;
                sumR[j] += r;
                // The cast comes before the product so that the sum is carried in 128 bits.
                // Integer sums have no rounding, so they do not depend on how the samples are
                // split into ranges.
                sumSquares[j] += static_cast<Wide>(r) * r;
                if (!pass)
                    sumFailed[j] += r;
            }
        }
    }
    for (std::size_t j = 0; j < spreads; ++j) {
        add(out.ranks[j].r, sumR[j]);
        add(out.ranks[j].squares, sumSquares[j]);
        add(out.ranks[j].failed, sumFailed[j]);
    }
}

template <typename T>
void putWord(std::string& bytes, T value)
{
    // The bytes are in the order of the host, and getWord reads them back the same way.
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    bytes.append(b, sizeof(T));
}

template <typename T>
bool getWord(const std::string& bytes, std::size_t& at, T& value)
{
    // Comparing what is left, rather than at + sizeof(T), avoids an overflow. On failure neither
    // 'at' nor 'value' changes.
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

} // namespace

bool Tolerance::Partial::append(const Partial& next)
{
    // Ranges must be joined in order and without a gap: a Partial covering [0, 4096) accepts only
    // one whose first is 4096. A refusal leaves this Partial untouched, since the test precedes
    // the first change.
    if (next.first != first + count || next.ranks.size() != ranks.size() || next.values.size() != values.size())
        return false;
    count += next.count;
    stable += next.stable;
    passed += next.passed;
    for (std::size_t j = 0; j < ranks.size(); ++j) {
        add(ranks[j].r, wide(next.ranks[j].r));
        add(ranks[j].squares, wide(next.ranks[j].squares));
        add(ranks[j].failed, wide(next.ranks[j].failed));
    }
    for (std::size_t t = 0; t < values.size(); ++t)
        values[t].insert(values[t].end(), next.values[t].begin(), next.values[t].end());
    return true;
}

std::string Tolerance::Partial::toBytes() const
{
    // The layout is the magic, six header words, six words per spread, then for each target a
    // length and its values. Two spreads and one target with three samples take 8 + 48 + 96 + 8 +
    // 24 = 184 bytes.
    std::string bytes(kMagic, sizeof(kMagic));
    for (std::uint64_t w : {first, count, stable, passed, static_cast<std::uint64_t>(ranks.size()),
                            static_cast<std::uint64_t>(values.size())})
        putWord(bytes, w);
    for (const RankSums& s : ranks)
        for (const std::uint64_t* w : {s.r, s.squares, s.failed}) {
            putWord(bytes, w[0]);
            putWord(bytes, w[1]);
        }
    for (const std::vector<double>& v : values) {
        putWord(bytes, static_cast<std::uint64_t>(v.size()));
        for (double x : v)
            putWord(bytes, x);
    }
    return bytes;
}

std::optional<Tolerance::Partial> Tolerance::Partial::fromBytes(const std::string& bytes)
{
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return std::nullopt;
    // In the size test below, 48 is the six words a spread takes and 8 the length word each target
    // has at least. Requiring passed <= stable <= count keeps the subtraction count - passed in
    // summarise from wrapping.
    std::size_t at = sizeof(kMagic);
    Partial p;
    std::uint64_t spreads = 0, targets = 0;
    if (!getWord(bytes, at, p.first) || !getWord(bytes, at, p.count) || !getWord(bytes, at, p.stable)
        || !getWord(bytes, at, p.passed) || !getWord(bytes, at, spreads) || !getWord(bytes, at, targets))
        return std::nullopt;
    // Sizes that the bytes could not hold are refused before anything is
    // allocated for them.
    if (spreads > bytes.size() / 48 || targets > bytes.size() / 8 || p.stable > p.count || p.passed > p.stable)
        return std::nullopt;
    p.ranks.resize(static_cast<std::size_t>(spreads));
    for (RankSums& s : p.ranks)
        for (std::uint64_t* w : {s.r, s.squares, s.failed})
            if (!getWord(bytes, at, w[0]) || !getWord(bytes, at, w[1]))
                return std::nullopt;
    p.values.resize(static_cast<std::size_t>(targets));
    for (std::vector<double>& v : p.values) {
        // Each target must have one value per sample. The length is compared with the remaining
        // bytes divided by 8, so a huge n cannot overflow, and the reads that follow cannot run
        // short.
        std::uint64_t n = 0;
        if (!getWord(bytes, at, n) || n != p.count || n > (bytes.size() - at) / 8)
            return std::nullopt;
        v.resize(static_cast<std::size_t>(n));
        for (double& x : v)
            getWord(bytes, at, x);
    }
    // Left-over bytes mean that the header does not describe this content, so the whole is
    // refused.
    if (at != bytes.size())
        return std::nullopt;
    return p;
}

double Tolerance::quantile(std::uint64_t seed, std::uint64_t sample, std::size_t spread)
{
    // Uses the same draw as evaluate, so the quantile behind any one value of a run can be found
    // again without repeating the run.
    return quantileOf(draw(keyOf(seed), sample, spread));
}

double Tolerance::normalQuantile(double u)
{
    // Written as a negation so that NaN also lands here and comes back as NaN, as does anything
    // outside 0 to 1.
    if (!(u > 0.0 && u < 1.0))
        return u == 0.0 ? -std::numeric_limits<double>::infinity()
               : u == 1.0 ? std::numeric_limits<double>::infinity()
                          : kNaN;
    // Wichura's rational approximations (Applied Statistics algorithm
    // AS 241, PPND16), relative error about 1e-16: no special function but
    // a logarithm in the tails, which keeps the draws of a normal spread
    // about as cheap as those of a uniform one.
    const double q = u - 0.5;
    // The central branch covers u from 0.075 to 0.925. 0.180625 is 0.425 squared, so r falls from
    // that value at the median to 0 at the edge; u = 0.5 gives q = 0 and hence exactly 0.
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q
               * (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r + 6.7265770927008700853e+4) * r
                      + 4.5921953931549871457e+4) * r + 1.3731693765509461125e+4) * r + 1.9715909503065514427e+3) * r
                   + 1.3314166789178437745e+2) * r + 3.3871328727963666080e+0)
               / (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r + 3.9307895800092710610e+4) * r
                      + 2.1213794301586595867e+4) * r + 5.3941960214247511077e+3) * r + 6.8718700749205790830e+2) * r
                   + 4.2313330701600911252e+1) * r + 1.0);
    }
    // Takes the probability of the nearer tail, so both sides share one formula. For u = 0.01, r
    // is sqrt(4.605) = 2.146, which the first fit below turns into about 2.326, and the sign at
    // the end makes it -2.326.
    double r = std::sqrt(-std::log(q < 0.0 ? u : 1.0 - u));
    double x;
    if (r <= 5.0) {
        r -= 1.6;
        x = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r + 2.41780725177450611770e-1) * r
                 + 1.27045825245236838258e+0) * r + 3.64784832476320460504e+0) * r + 5.76949722146069140550e+0) * r
              + 4.63033784615654529590e+0) * r + 1.42343711074968357734e+0)
            / (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r + 1.51986665636164571966e-2) * r
                   + 1.48103976427480074590e-1) * r + 6.89767334985100004550e-1) * r + 1.67638483018380384940e+0) * r
                + 2.05319162663775882187e+0) * r + 1.0);
    } else {
        // Reached only for tail probabilities below e^-25, about 1.4e-11.
        r -= 5.0;
        x = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r + 1.24266094738807843860e-3) * r
                 + 2.65321895265761230930e-2) * r + 2.96560571828504891230e-1) * r + 1.78482653991729133580e+0) * r
              + 5.46378491116411436990e+0) * r + 6.65790464350110377720e+0)
            / (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r + 1.84631831751005468180e-5) * r
                   + 7.86869131145613259100e-4) * r + 1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r
                + 5.99832206555887937690e-1) * r + 1.0);
    }
    return q < 0.0 ? -x : x;
}

std::optional<Tolerance::Partial> Tolerance::evaluate(const Setup& setup, const ToleranceSpec& spec,
                                                      std::uint64_t first, std::uint64_t count, unsigned threads,
                                                      std::string* message)
{
    // Lets each refusal set the message and return in one statement; the caller may pass no
    // message at all.
    auto refuse = [message](const std::string& why) -> std::optional<Partial> {
        if (message)
            *message = why;
        return std::nullopt;
    };
    if (!spec.check(message))
        return std::nullopt;
    const std::uint64_t cap = spec.targets.empty() ? maxSamples : maxSamplesWithTargets;
    // Testing count first keeps cap - count from wrapping, and the sum first + count, which could
    // overflow, is never formed. With a cap of 1000 and 400 samples, first may be at most 600.
    if (count > cap || first > cap - count)
        return refuse("at most " + std::to_string(cap) + " samples" + (spec.targets.empty() ? "" : " with targets")
                      + " in one run");
    const double lambda = setup.wavelength * 1e-3;  // um -> mm
    // The negated form also refuses NaN, for which every comparison is false.
    if (!(std::isfinite(lambda) && lambda > 0.0))
        return refuse("the wavelength must be a positive number of micrometres");
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path)
        return refuse(why);
    if (!RoundTrip(path->getConfiguration(), path->getElements()).known())
        return refuse("the configuration is none of linear, ring and open");

    Job job;
    job.spec = &spec;
    job.key = keyOf(spec.seed);
    job.lambda = lambda;
    job.cavity = path->getConfiguration() != BeamPath::open;
    for (std::size_t j = 0; j < spec.spreads.size(); ++j) {
        const ToleranceSpec::Spread& s = spec.spreads[j];
        const double* target = s.parameter.in(*path);
        if (!target || s.parameter.element >= static_cast<std::size_t>(path->getElements()))
            return refuse("the setup has no parameter " + s.key);
        MatrixGenerator* e = path->getElement(static_cast<unsigned int>(s.parameter.element));
        auto bound = std::find_if(job.bound.begin(), job.bound.end(),
                                  [&](const Bound& b) { return b.element == s.parameter.element; });
        if (bound == job.bound.end()) {
            Bound b;
            b.element = s.parameter.element;
            // getParameter returns null past the last parameter, which ends the loop.
            for (int k = 0; const double* q = e->getParameter(k); ++k)
                b.restore.push_back(*q);
            job.bound.push_back(b);
            // push_back may have moved the vector's storage, so the iterator has to be taken
            // afresh.
            bound = job.bound.end() - 1;
        }
        // The parameter is identified by its address in this path but remembered by its index,
        // because each thread's copy has its parameters at other addresses.
        int index = -1;
        for (int k = 0; const double* q = e->getParameter(k); ++k)
            if (q == target)
                index = k;
        if (index < 0)
            return refuse("the setup has no parameter " + s.key);
        bound->writes.emplace_back(index, j);
        // nominal and flip get one entry per spread in the order of the spec, so that index j
        // means the same spread in the job, the drawn bits and the rank sums.
        job.nominal.push_back(*target);
        // A relative offset scales the value: with -200 as designed, a factor of 1.01 gives -202,
        // so a larger draw means a smaller value.
        job.flip.push_back(s.kind == ToleranceSpec::Kind::relative && *target < 0.0);
    }
    // Without targets no beam is analysed, so an open path needs an initial beam only here.
    if (!job.cavity && !spec.targets.empty()) {
        if (!setup.initialBeam)
            return refuse("an open path needs an initial beam");
        const Setup::Beam* beams[2] = {&setup.initialBeam->x, &setup.initialBeam->y};
        for (int p = 0; p < 2; ++p) {
            job.initial[p] = AnalysisReport::embeddedBeam(*beams[p], lambda);
            job.m2[p] = beams[p]->m2;
        }
    }

    // hardware_concurrency may return 0 if the number is unknown; at least 1 is also needed as a
    // valid upper bound for the clamp. With 10000 samples and 8 threads offered, 10000 / 4096
    // leaves 2.
    std::size_t wanted = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    wanted = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(count / kMinSamplesPerThread, 1, static_cast<std::uint64_t>(wanted)));
    // Whole batches per thread, each with a path of its own, copied before
    // any thread starts.
    const std::uint64_t batches = (count + kBatch - 1) / kBatch;
    std::vector<std::unique_ptr<BeamPath>> copies;
    for (std::size_t t = 1; t < wanted; ++t)
        copies.push_back(std::make_unique<BeamPath>(*path));
    // Each range ends on a batch boundary, except that the last is cut to the count. For 10000
    // samples from 0 on two threads there are 157 batches: the first range ends at 78 * 64 = 4992,
    // the second at 10000 instead of 10048.
    std::vector<std::uint64_t> ends(wanted);
    for (std::size_t t = 0; t < wanted; ++t)
        ends[t] = first + std::min<std::uint64_t>(count, (batches * (t + 1) / wanted) * kBatch);
    std::vector<Partial> parts(wanted);
    // Each range writes only its own path and its own entry of parts, so no lock is needed. The
    // merge below relies on run returning only once all ranges are finished.
    WorkerPool::shared().run(static_cast<unsigned>(wanted), [&](unsigned t) {
        BeamPath& own = t == 0 ? *path : *copies[t - 1];
        evaluateRange(job, own, t == 0 ? first : ends[t - 1], ends[t], parts[t]);
    });
    // The ranges adjoin and have the same numbers of spreads and targets, so append accepts each
    // one in this order.
    Partial whole = std::move(parts[0]);
    for (std::size_t t = 1; t < wanted; ++t)
        whole.append(parts[t]);
    return whole;
}

Tolerance::Result Tolerance::summarise(const ToleranceSpec& spec, const Partial& whole)
{
    Result r;
    r.samples = whole.count;
    r.stable = whole.stable;
    r.passed = whole.passed;
    // A run of no samples has no yield, and NaN keeps it apart from a yield of 0.
    r.yield = whole.count == 0 ? kNaN : static_cast<double>(whole.passed) / static_cast<double>(whole.count);
    for (std::size_t t = 0; t < spec.targets.size() && t < whole.values.size(); ++t) {
        const SolveProblem::Target& target = spec.targets[t];
        Summary s;
        std::vector<double> v;
        for (double x : whole.values[t])
            if (!std::isnan(x)) {
                v.push_back(x);
                s.within += SolveProblem::within(target, x, 0.0);
            }
        s.count = v.size();
        if (v.empty()) {
            s.mean = s.std = s.min = s.p05 = s.p50 = s.p95 = s.max = kNaN;
        } else {
            // In sample order, whatever the ranges were.
            double sum = 0.0;
            for (double x : v)
                sum += x;
            s.mean = sum / static_cast<double>(v.size());
            // A second pass around the finished mean loses less precision than subtracting large
            // sums of squares would.
            double squares = 0.0;
            for (double x : v)
                squares += (x - s.mean) * (x - s.mean);
            s.std = v.size() > 1 ? std::sqrt(squares / static_cast<double>(v.size() - 1)) : kNaN;
            // Sorting has to wait until the sums are done, because it destroys the sample order in
            // which they are added.
            std::sort(v.begin(), v.end());
            // Interpolates linearly between neighbours in the sorted values. For 10, 20, 30, 40,
            // 50 and p = 0.95, h is 3.8 and the result 40 + 0.8 * 10 = 48. With a single value the
            // guard returns it for each p.
            auto percentile = [&](double p) {
                const double h = p * static_cast<double>(v.size() - 1);
                const std::size_t lo = static_cast<std::size_t>(h);
                if (lo + 1 >= v.size())
                    return v.back();
                return v[lo] + (h - static_cast<double>(lo)) * (v[lo + 1] - v[lo]);
            };
            s.min = v.front();
            s.max = v.back();
            s.p05 = percentile(0.05);
            s.p50 = percentile(0.5);
            s.p95 = percentile(0.95);
        }
        r.quantities.emplace_back(target.key, s);
    }
    // Being 128 bits wide, n widens the products below. n * sum(r^2) stays under n * n * 2^64, so
    // it fits as long as n is below 2^32.
    const Wide n = whole.count;
    // Counts unstable samples as well as those that miss a target.
    const Wide failed = whole.count - whole.passed;
    for (std::size_t j = 0; j < spec.spreads.size() && j < whole.ranks.size(); ++j) {
        const Partial::RankSums& s = whole.ranks[j];
        // Pearson's correlation of the ranks with the failures, in integers
        // up to the last division: n * sum(r f) - sum(r) sum(f) over the
        // square roots of n * sum(r^2) - sum(r)^2 and n * sum(f) - sum(f)^2.
        const SignedWide covariance =
            static_cast<SignedWide>(n * wide(s.failed)) - static_cast<SignedWide>(wide(s.r) * failed);
        // With ranks 0, 1, 2, 3 where only the last fails, the covariance is 4 * 3 - 6 * 1 = 6,
        // this spread is 4 * 14 - 36 = 20 and the other 1 * 3 = 3, so harm is 6 / sqrt(60) = 0.77.
        // A positive sign means that large values fail more often.
        const Wide rankSpread = n * wide(s.squares) - wide(s.r) * wide(s.r);
        const Wide failSpread = failed * (n - failed);
        // Stays 0 when no correlation is defined: all samples passed, all failed, or the ranks do
        // not differ.
        double harm = 0.0;
        if (rankSpread != 0 && failSpread != 0)
            harm = static_cast<double>(static_cast<long double>(covariance)
                                       / std::sqrt(static_cast<long double>(rankSpread))
                                       / std::sqrt(static_cast<long double>(failSpread)));
        r.harm.emplace_back(spec.spreads[j].key, harm);
    }
    // Orders by strength whichever the sign, and equal strengths keep the order of the spec.
    // Failures at both ends of a spread alike cancel out, so such a spread can rank low.
    std::stable_sort(r.harm.begin(), r.harm.end(),
                     [](const auto& a, const auto& b) { return std::fabs(a.second) > std::fabs(b.second); });
    return r;
}

std::optional<Tolerance::Result> Tolerance::run(const Setup& setup, const ToleranceSpec& spec, std::uint64_t samples,
                                                unsigned threads, std::string* message)
{
    const std::optional<Partial> whole = evaluate(setup, spec, 0, samples, threads, message);
    if (!whole)
        return std::nullopt;
    return summarise(spec, *whole);
}

nlohmann::ordered_json Tolerance::toJson(const Result& result)
{
    // The ordered type keeps keys as inserted, so harm appears in the output with the strongest
    // spread first.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["yield"] = AnalysisReport::number(result.yield);
    j["samples"] = result.samples;
    j["stable"] = result.stable;
    j["passed"] = result.passed;
    nlohmann::ordered_json quantities = nlohmann::ordered_json::object();
    for (const auto& q : result.quantities) {
        const Summary& s = q.second;
        nlohmann::ordered_json one = nlohmann::ordered_json::object();
        one["count"] = s.count;
        one["within"] = s.within;
        for (const auto& f : {std::make_pair("mean", s.mean), std::make_pair("std", s.std),
                              std::make_pair("min", s.min), std::make_pair("p05", s.p05),
                              std::make_pair("p50", s.p50), std::make_pair("p95", s.p95),
                              std::make_pair("max", s.max)})
            one[f.first] = AnalysisReport::number(f.second);
        quantities[q.first] = one;
    }
    j["quantities"] = quantities;
    nlohmann::ordered_json harm = nlohmann::ordered_json::object();
    for (const auto& h : result.harm)
        harm[h.first] = AnalysisReport::number(h.second);
    j["harm"] = harm;
    return j;
}
