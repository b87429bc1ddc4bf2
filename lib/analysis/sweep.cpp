#include "lib/analysis/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/complex.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/roundtrip.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/analysis/workerpool.h"

namespace {

// The values a batch holds: several steps of the kernel, and the batch's
// tables stay in L1.
constexpr std::size_t kBatch = 64;
// A thread is only worth starting for this many values.
constexpr std::size_t kMinValuesPerThread = 4096;
// The pi of Q::w() and Q::setRw(), to the bit.
constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Beam radius of q = a + ib at the wavelength lambda (mm) in a medium of
// index 1: Q::w() term by term, so that the radius is the one BeamAnalysis
// reports to the last bit, and not-a-number wherever BeamReading finds no
// beam (Im q zero or not a number, a radius that is not positive and
// finite). Written out here so that a batch of radii can be formed in
// vector registers.
inline double beamRadius(double a, double b, double lambda)
{
    const double s = a * a + b * b;
    // The three branches of Q::w() as selections, which vectorise; the
    // square roots of the branches not taken are discarded.
    const double positive = std::sqrt(s * lambda / b / 1.0 / kPi);
    const double negative = std::sqrt(s * (-lambda) / b / 1.0 / kPi);
    const double w = b > 0.0 ? positive : b < 0.0 ? negative : kNaN;
    return w > 0.0 && w <= std::numeric_limits<double>::max() ? w : kNaN;
}

// Radius of the eigen beam of a round trip (A, B, C, D): GaussMatrix::q0()
// and the complex division 1 / (u + iv) of Complex, term by term.
inline double eigenRadius(double A, double B, double D, double lambda)
{
    const double u = (A - D) / (-2.0) / B;
    const double v = -std::sqrt(1.0 - (A + D) * (A + D) / 4.0) / B;
    const double n = u * u + v * v;
    const double re = (1.0 * u + 0.0 * v) / n;
    const double im = (0.0 * u - 1.0 * v) / n;
    return beamRadius(re, im, lambda);
}

// Radius of the beam Q::setRw(R, w) sets in a medium of index 1.
double initialRadius(double R, double w, double lambda)
{
    const double d = lambda / kPi / 1.0 / w / w;
    const double e = 1.0 / R / R + d * d;
    return beamRadius(1.0 / (e * R), d / e, lambda);
}

// Radius of q = a + ib in a medium of index n, times radiusScale: Q::w()
// term by term and BeamReading::radius's rule, for the beam at an element.
double radiusIn(double a, double b, double lambda, double index, double radiusScale)
{
    if (!std::isfinite(a) || !std::isfinite(b) || b == 0.0)
        return kNaN;
    const double s = a * a + b * b;
    const double w = (b > 0.0 ? std::sqrt(s * lambda / b / index / kPi)
                              : std::sqrt(s * (-lambda) / b / index / kPi))
                     * radiusScale;
    return w > 0.0 && w <= std::numeric_limits<double>::max() ? w : kNaN;
}

constexpr std::size_t kNone = ~std::size_t(0);

struct Job {
    const std::vector<double>* values = nullptr;
    Sweep::Result* result = nullptr;
    bool cavity = true;                // eigen beams; otherwise the initial ones
    double initialW[2] = {kNaN, kNaN};
    double lambda = 0.0;               // mm
    std::size_t element = 0;           // the swept element's index
    int parameter = 0;                 // the swept parameter's index in it
    std::vector<double> restore;       // all the element's parameters as set up
    // Extras: the element in front of which radii are read (kNone: none),
    // an open path's initial beams as embedded Gaussians, and sqrt(M^2).
    std::size_t radiusAt = kNone;
    bool gouy = false;
    bool initialBeam = false;
    Complex initialQ[2];
    double radiusFactor[2] = {1.0, 1.0};
};

// The beam parameter entering element 'at' of plane p, given the one at the
// reference plane: Q::propagate through each element in front of it, one
// by one as BeamAnalysis steps, so the radius read is the one it reports.
// 'swept' is the swept element's matrix for this value where the swept
// element lies in front of 'at' (null otherwise).
double radiusAt(const Job& job, int p, Complex q, const std::vector<GaussMatrix>& before,
                const GaussMatrix* swept)
{
    double index = 1.0;
    for (std::size_t k = 0; k < job.radiusAt; ++k) {
        const GaussMatrix& m = k == job.element ? *swept : before[k];
        const Complex numerator = q * m.A + m.B;
        const Complex denominator = q * m.C + m.D;
        q = numerator / denominator;
        index = index * m.indexRatio;
    }
    return radiusIn(q.Real(), q.Imag(), job.lambda, index, job.radiusFactor[p]);
}

// Evaluates values [begin, end) on a path of its own (the swept element's
// parameters are written there).
void evaluate(const Job& job, BeamPath& path, std::size_t begin, std::size_t end)
{
    MatrixGenerator* e = path.getElement(static_cast<unsigned int>(job.element));
    double* target = e->getParameter(job.parameter);
    const std::vector<double>& values = *job.values;
    Sweep::Result& r = *job.result;
    // The round trips of both planes, the swept element's matrix one per
    // value of the batch.
    std::vector<RoundTripKernel::Source> source(static_cast<std::size_t>(path.getElements()),
                                                RoundTripKernel::fixed);
    source[job.element] = RoundTripKernel::perVariant;
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    std::unique_ptr<RoundTripKernel> trip[2];
    for (int p = 0; p < 2; ++p)
        trip[p].reset(new RoundTripKernel(path, planes[p], source, kBatch));
    double A[kBatch], B[kBatch], C[kBatch], D[kBatch];
    // For radii at an element: the matrices of the elements in front of it,
    // and the swept one's per value when it is among them.
    const bool radii = job.radiusAt != kNone;
    const bool keepSwept = radii && job.element < job.radiusAt;
    std::vector<GaussMatrix> before[2];
    std::vector<GaussMatrix> swept[2];
    if (radii) {
        for (int p = 0; p < 2; ++p) {
            for (std::size_t k = 0; k < job.radiusAt; ++k)
                before[p].push_back(k == job.element ? GaussMatrix()
                                                     : path.getElement(static_cast<unsigned int>(k))
                                                           ->generate(planes[p]));
            swept[p].resize(kBatch);
        }
    }

    for (std::size_t first = begin; first < end; first += kBatch) {
        const std::size_t count = std::min(kBatch, end - first);
        for (std::size_t i = 0; i < kBatch; ++i) {
            // Every parameter back as the setup has it: an element may
            // rewrite its own parameters while it generates (a curved
            // interface zeroes the lesser tilt), and each value is the
            // design with that value typed in, whatever came before. Lanes
            // past the end repeat the last value and are not stored.
            for (std::size_t j = 0; j < job.restore.size(); ++j)
                *e->getParameter(static_cast<int>(j)) = job.restore[j];
            *target = values[first + std::min(i, count - 1)];
            for (int p = 0; p < 2; ++p) {
                const GaussMatrix m = e->generate(planes[p]);
                if (keepSwept)
                    swept[p][i] = m;
                trip[p]->setVariant(i, job.element, m);
            }
        }
        for (int p = 0; p < 2; ++p) {
            // Every lane, the repeated ones included: loops of a fixed
            // count compile to branch-free vector code.
            trip[p]->matrices(0, kBatch, A, B, C, D);
            double halfTrace[kBatch], w[kBatch];
            unsigned char stable[kBatch];
            for (std::size_t i = 0; i < kBatch; ++i) {
                halfTrace[i] = (A[i] + D[i]) / 2.0;
                const double x = (A[i] + D[i] + 2.0) / 4.0;  // GaussMatrix::isStable
                stable[i] = x >= 0.0 && x <= 1.0;
            }
            if (job.cavity) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                    const double radius = eigenRadius(A[i], B[i], D[i], job.lambda);
                    w[i] = stable[i] ? radius : kNaN;
                }
            } else {
                std::fill(w, w + kBatch, job.initialW[p]);
            }
            std::vector<double>& outTrace = p == 0 ? r.halfTraceX : r.halfTraceY;
            std::vector<double>& outW = p == 0 ? r.wX : r.wY;
            std::vector<unsigned char>& outStable = p == 0 ? r.stableX : r.stableY;
            std::copy(halfTrace, halfTrace + count, outTrace.begin() + static_cast<std::ptrdiff_t>(first));
            std::copy(w, w + count, outW.begin() + static_cast<std::ptrdiff_t>(first));
            std::copy(stable, stable + count, outStable.begin() + static_cast<std::ptrdiff_t>(first));

            if (radii) {
                double* out = (p == 0 ? r.wAtX : r.wAtY).data() + first;
                for (std::size_t i = 0; i < count; ++i) {
                    const GaussMatrix* m = keepSwept ? &swept[p][i] : nullptr;
                    if (job.cavity) {
                        // GaussMatrix::q0(), as BeamAnalysis takes it.
                        const double u = (A[i] - D[i]) / (-2.0) / B[i];
                        const double v = -std::sqrt(1.0 - (A[i] + D[i]) * (A[i] + D[i]) / 4.0) / B[i];
                        out[i] = stable[i] ? radiusAt(job, p, Complex(1.0, 0.0) / Complex(u, v), before[p], m)
                                           : kNaN;
                    } else {
                        out[i] = job.initialBeam ? radiusAt(job, p, job.initialQ[p], before[p], m) : kNaN;
                    }
                }
            }
            if (job.gouy) {
                double* out = (p == 0 ? r.gouyX : r.gouyY).data() + first;
                for (std::size_t i = 0; i < count; ++i) {
                    const std::optional<double> deg =
                        job.cavity ? BeamAnalysis::gouyPhase(GaussMatrix(A[i], B[i], C[i], D[i], 0.0))
                                   : std::nullopt;
                    out[i] = deg.value_or(kNaN);
                }
            }
        }
    }
}

} // namespace

std::optional<Sweep::Result> Sweep::run(const Setup& setup, const ParameterRef& parameter,
                                        const std::vector<double>& values, unsigned threads,
                                        std::string* message)
{
    return run(setup, parameter, values, Extras{}, threads, message);
}

std::optional<Sweep::Result> Sweep::run(const Setup& setup, const ParameterRef& parameter,
                                        const std::vector<double>& values, const Extras& extras,
                                        unsigned threads, std::string* message)
{
    auto refuse = [message](const std::string& why) -> std::optional<Result> {
        if (message)
            *message = why;
        return std::nullopt;
    };
    const double lambda = setup.wavelength * 1e-3;  // um -> mm
    if (!(std::isfinite(lambda) && lambda > 0.0))
        return refuse("the wavelength must be a positive number of micrometres");
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path)
        return refuse(why);
    const RoundTrip roundTrip(path->getConfiguration(), path->getElements());
    if (!roundTrip.known())
        return refuse("the configuration is none of " + PathConfiguration::wordList("", " and "));
    const double* target = parameter.in(*path);
    if (!target || parameter.element >= static_cast<std::size_t>(path->getElements()))
        return refuse("the setup has no parameter " + parameter.text(setup));

    Job job;
    job.values = &values;
    job.element = parameter.element;
    job.lambda = lambda;
    MatrixGenerator* swept = path->getElement(static_cast<unsigned int>(job.element));
    job.parameter = -1;
    for (int j = 0; const double* q = swept->getParameter(j); ++j) {
        job.restore.push_back(*q);
        if (q == target)
            job.parameter = j;
    }
    if (job.parameter < 0)
        return refuse("the setup has no parameter " + parameter.text(setup));

    job.cavity = path->getConfiguration() != BeamPath::open;
    if (!job.cavity && setup.initialBeam) {
        job.initialW[0] = initialRadius(setup.initialBeam->x.R, setup.initialBeam->x.w, lambda);
        job.initialW[1] = initialRadius(setup.initialBeam->y.R, setup.initialBeam->y.w, lambda);
    }
    if (extras.radiusAt) {
        if (*extras.radiusAt >= static_cast<std::size_t>(path->getElements()))
            return refuse("the path has no element " + std::to_string(*extras.radiusAt));
        job.radiusAt = *extras.radiusAt;
        if (!job.cavity && setup.initialBeam) {
            // The beam as AnalysisReport sets it up: the embedded Gaussian
            // of radius w / sqrt(M^2), by Q::setRw's formula in index 1.
            const Setup::Beam* beams[2] = {&setup.initialBeam->x, &setup.initialBeam->y};
            for (int p = 0; p < 2; ++p) {
                const Setup::Beam& b = *beams[p];
                const double w = b.m2 == 1.0 ? b.w : b.w / std::sqrt(b.m2);
                const double d = lambda / kPi / 1.0 / w / w;
                const double e = 1.0 / b.R / b.R + d * d;
                job.initialQ[p] = Complex(1.0 / (e * b.R), d / e);
                job.radiusFactor[p] = std::sqrt(b.m2);
            }
            job.initialBeam = true;
        }
    }
    job.gouy = extras.gouy;

    Result result;
    result.value = values;
    const std::size_t count = values.size();
    result.halfTraceX.resize(count);
    result.halfTraceY.resize(count);
    result.wX.resize(count);
    result.wY.resize(count);
    result.stableX.resize(count);
    result.stableY.resize(count);
    if (extras.radiusAt) {
        result.wAtX.resize(count);
        result.wAtY.resize(count);
    }
    if (extras.gouy) {
        result.gouyX.resize(count);
        result.gouyY.resize(count);
    }
    job.result = &result;
    if (count == 0)
        return result;

    std::size_t wanted = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    wanted = std::clamp<std::size_t>(count / kMinValuesPerThread, 1, wanted);
    // Each thread gets whole batches, and a path of its own, copied here
    // before any thread starts.
    const std::size_t batches = (count + kBatch - 1) / kBatch;
    std::vector<std::unique_ptr<BeamPath>> copies;
    for (std::size_t t = 1; t < wanted; ++t)
        copies.push_back(std::make_unique<BeamPath>(*path));
    std::vector<std::size_t> ends(wanted);
    for (std::size_t t = 0; t < wanted; ++t)
        ends[t] = std::min(count, (batches * (t + 1) / wanted) * kBatch);
    WorkerPool::shared().run(static_cast<unsigned>(wanted), [&](unsigned t) {
        BeamPath& own = t == 0 ? *path : *copies[t - 1];
        evaluate(job, own, t == 0 ? 0 : ends[t - 1], ends[t]);
    });
    return result;
}
