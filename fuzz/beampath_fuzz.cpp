// Fuzzes edit sequences of a beam path as the window makes them, and more:
// elements of every kind (and kinds the catalogue does not have) added,
// inserted, removed, taken out and put back, moved, renamed, configurations
// including values that are none, parameter writes of any double (0,
// negative, 1e308, infinities, not-a-number), wavelengths and sampler steps.
// After every operation the path is analysed as the window does it (system
// matrix and stability of every plane, a sampler run, a small stability map
// on a copy) and checked against a model of what it must hold:
//
// - the positions hold exactly the elements the operations put there;
// - the names the window gives (generateUniqueName) stay unique, a second
//   name never replaces the first, and lookup by name finds the lowest
//   position carrying it;
// - a copy equals its source: kinds, names, lengths, parameters and system
//   matrices (bitwise, or not-a-number in both), and owns its own elements;
// - a sampler run keeps its bound on the samples, ends where the path does,
//   and a refused run leaves the previous samples;
// - the stability map puts both swept parameters back exactly.
//
// Every finding aborts with a message; the sanitizers catch the rest.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "lib/analysis/stability.h"

namespace {

// Bounds the work of one input: each operation is followed by a sampler run
// that may record up to Propagation::maxSamples positions.
constexpr int maxOperations = 24;

[[noreturn]] void fail(const char* what, int detail = 0)
{
    std::fprintf(stderr, "beampath_fuzz: %s (%d)\n", what, detail);
    std::abort();
}

bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const GaussMatrix& a, const GaussMatrix& b)
{
    return same(a.A, b.A) && same(a.B, b.B) && same(a.C, b.C) && same(a.D, b.D) &&
           same(a.distance, b.distance) && same(a.indexRatio, b.indexRatio);
}

double anyDouble(FuzzedDataProvider& in)
{
    static const double table[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 10.0, 50.0, 100.0, 150.0, 250.0, -100.0,
        1.5, 1.000001, 1e-7, 1e12, 1e-308, 5e-324, 1e308, -1e308,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 0.1, 3.14, 1e-3};
    if (in.ConsumeBool())
        return in.PickValueInArray(table);
    return in.ConsumeFloatingPoint<double>();
}

Q::beamPlane_ anyPlane(FuzzedDataProvider& in)
{
    return static_cast<Q::beamPlane_>(in.ConsumeIntegralInRange<int>(-1, 3));
}

class Session {
public:
    explicit Session(FuzzedDataProvider& in) : in(in)
    {
        sampler.setBeamPath(&path);
    }

    ~Session()
    {
        for (MatrixGenerator* e : outside)
            delete e;
    }

    void step()
    {
        switch (in.ConsumeIntegralInRange<int>(0, 13)) {
        case 0: add(); break;
        case 1: addNumerical(); break;
        case 2: remove(); break;
        case 3: take(); break;
        case 4: putBack(); break;
        case 5: path.moveElementUp(moveIndex(true)); break;
        case 6: path.moveElementDown(moveIndex(false)); break;
        case 7: rename(); break;
        case 8:
            path.setConfiguration(static_cast<BeamPath::configuration>(
                in.ConsumeIntegralInRange<int>(-1, 3)));
            break;
        case 9: writeParameter(); break;
        case 10: lambda = anyDouble(in); break;
        case 11: sampler.setStepSize(anyDouble(in)); break;
        case 12: checkCopy(); break;
        case 13: dropOutside(); break;
        }
        checkContainer();
        analyse();
    }

private:
    FuzzedDataProvider& in;
    double lambda = 0.001;  // mm, any value the input gives
    BeamPath path;
    Propagation sampler;
    std::vector<MatrixGenerator*> model;    // what each position must hold
    std::vector<MatrixGenerator*> outside;  // taken out, owned here
    std::set<const MatrixGenerator*> fresh;  // named by the path, never taken out
    std::size_t sampled = 0;                 // positions recorded by this input's runs

    int count() const
    {
        return static_cast<int>(model.size());
    }

    int anyPosition()
    {
        return in.ConsumeIntegralInRange<int>(-2, count() + 2);
    }

    int moveIndex(bool up)
    {
        const int i = anyPosition();
        const int n = count();
        if (up && i >= 1 && i < n)
            std::swap(model[i - 1], model[i]);
        if (!up && i >= 0 && i < n - 1)
            std::swap(model[i], model[i + 1]);
        return i;
    }

    // Places e as insertMatrix promises (clamped position) and names it as
    // the window does; checks the name is new.
    void place(MatrixGenerator* e, bool append)
    {
        int pos = count();
        if (append) {
            path << e;
        } else {
            pos = anyPosition();
            path.insertMatrix(e, pos);
            pos = std::clamp(pos, 0, count());
        }
        model.insert(model.begin() + pos, e);
    }

    void nameAsTheWindowDoes(MatrixGenerator* e)
    {
        const std::string name = path.generateUniqueName(e->getTypeString());
        for (MatrixGenerator* other : model)
            if (other->getName() == name)
                fail("generateUniqueName returned a name already in the path");
        e->setName(name);
        if (e->getName() != name)
            fail("a new element did not take its first name");
        fresh.insert(e);
    }

    void add()
    {
        const int kind = in.ConsumeIntegralInRange<int>(-2, 12);
        MatrixGenerator* e =
            ElementCatalogue::create(static_cast<MatrixGenerator::type>(kind)).release();
        const bool exists = kind >= 0 && kind <= 11 && kind != MatrixGenerator::custom;
        if (!exists) {
            if (e)
                fail("the factory made an element of a kind that has none", kind);
            return;
        }
        if (!e || e->getType() != kind || !e->getName().empty())
            fail("the factory's element is not a fresh one of its kind", kind);
        place(e, in.ConsumeBool());
        nameAsTheWindowDoes(e);
    }

    void addNumerical()
    {
        GaussMatrix m(anyDouble(in), anyDouble(in), anyDouble(in), anyDouble(in), anyDouble(in));
        path << m;
        MatrixGenerator* e = path.getElement(static_cast<unsigned int>(count()));
        if (!e || e->getType() != MatrixGenerator::numerical)
            fail("operator<<(GaussMatrix) appended no numerical element");
        model.push_back(e);
        if (in.ConsumeBool())
            nameAsTheWindowDoes(e);
    }

    void remove()
    {
        const int pos = anyPosition();
        path.removeMatrix(pos);
        if (pos >= 0 && pos < count()) {
            fresh.erase(model[pos]);
            model.erase(model.begin() + pos);
        }
    }

    void take()
    {
        const int pos = anyPosition();
        MatrixGenerator* e = path.takeMatrix(pos);
        if (pos >= 0 && pos < count()) {
            if (e != model[pos])
                fail("takeMatrix handed out another element", pos);
            model.erase(model.begin() + pos);
            outside.push_back(e);
            fresh.erase(e);
        } else if (e) {
            fail("takeMatrix out of range handed out an element", pos);
        }
    }

    void putBack()
    {
        if (!model.empty() && in.ConsumeBool()) {
            // An element the path already holds must not be taken twice.
            MatrixGenerator* held = model[in.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1)];
            path.insertMatrix(held, anyPosition());
            return;
        }
        if (outside.empty())
            return;
        const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, outside.size() - 1);
        MatrixGenerator* e = outside[k];
        outside.erase(outside.begin() + static_cast<std::ptrdiff_t>(k));
        place(e, in.ConsumeBool());
    }

    void dropOutside()
    {
        if (outside.empty())
            return;
        delete outside.back();
        outside.pop_back();
    }

    void rename()
    {
        if (model.empty())
            return;
        MatrixGenerator* e = model[in.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1)];
        const std::string before = e->getName();
        const std::string wanted = in.ConsumeRandomLengthString(16);
        e->setName(wanted);
        if (e->getName() != (before.empty() ? wanted : before))
            fail("setName replaced a name or ignored the first one");
    }

    void writeParameter()
    {
        if (model.empty())
            return;
        MatrixGenerator* e = model[in.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1)];
        const int j = in.ConsumeIntegralInRange<int>(-2, 6);
        double* p = e->getParameter(j);
        if (p) {
            if (e->getParameter(e->getParameterName(j)) != p)
                fail("a parameter's name leads to another parameter", j);
            *p = anyDouble(in);
        }
    }

    void checkContainer()
    {
        const int n = path.getElements();
        if (n != count())
            fail("element count differs from the operations'", n);
        for (int i = 0; i < n; ++i)
            if (path.getElement(static_cast<unsigned int>(i)) != model[i])
                fail("a position holds another element", i);
        if (path.getElement(static_cast<unsigned int>(n)) != nullptr)
            fail("a position past the end holds an element", n);
        for (int i = 0; i < n; ++i) {
            const std::string name = model[i]->getName();
            int lowest = 0;
            while (model[lowest]->getName() != name)
                ++lowest;
            if (path.getElement(name) != model[lowest])
                fail("lookup by name does not find the lowest position", i);
            // The names the window gives are unique among the elements that
            // never left the path (one taken out and put back may meet a
            // newer element that was given its freed name).
            if (lowest != i && fresh.count(model[i]) && fresh.count(model[lowest]))
                fail("two elements carry the same generated name", i);
        }
        for (MatrixGenerator* e : outside)
            for (MatrixGenerator* held : model)
                if (e == held)
                    fail("an element taken out is still in the path");
    }

    void checkCopy()
    {
        BeamPath copy(path);
        if (copy.getConfiguration() != path.getConfiguration())
            fail("a copy has another configuration");
        const int n = path.getElements();
        if (copy.getElements() != n)
            fail("a copy holds another number of elements", copy.getElements());
        for (int i = 0; i < n; ++i) {
            MatrixGenerator* a = path.getElement(static_cast<unsigned int>(i));
            MatrixGenerator* b = copy.getElement(static_cast<unsigned int>(i));
            if (!b || a == b)
                fail("a copy does not own its own element", i);
            if (a->getType() != b->getType() || a->getName() != b->getName() ||
                !same(a->getDistance(), b->getDistance()) || a->isScalable() != b->isScalable())
                fail("a copied element differs in kind, name or length", i);
            for (int j = 0; j < 6; ++j) {
                const double* pa = a->getParameter(j);
                const double* pb = b->getParameter(j);
                if ((pa == nullptr) != (pb == nullptr) || a->getParameterName(j) != b->getParameterName(j))
                    fail("a copied element has other parameters", i);
                if (pa && (pa == pb || !same(*pa, *pb)))
                    fail("a copied parameter differs", i);
            }
        }
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y})
            if (!same(path.systemMatrix(plane), copy.systemMatrix(plane)))
                fail("a copy has another system matrix", plane);
        // Editing the copy leaves the source alone.
        for (int i = 0; i < n; ++i) {
            double* pb = copy.getElement(static_cast<unsigned int>(i))->getParameter(0);
            double* pa = path.getElement(static_cast<unsigned int>(i))->getParameter(0);
            if (pa && pb) {
                const double before = *pa;
                *pb = 4242.0;
                if (!same(*pa, before))
                    fail("editing a copy changed the source", i);
            }
        }
    }

    void analyse()
    {
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y, static_cast<Q::beamPlane_>(3)}) {
            const GaussMatrix m = path.systemMatrix(plane);
            if (path.isStable(plane) != m.isStable() && plane != Q::undefined)
                fail("isStable disagrees with the system matrix", plane);
        }
        if (path.isStable(Q::undefined) != (path.isStable(Q::x) && path.isStable(Q::y)))
            fail("isStable(undefined) is not both planes");
        (void)path.getCavityLength();
        (void)path.getPathLength();
        std::ostringstream listing;
        path.write(listing);

        runSampler();
        runMap();
    }

    void runSampler()
    {
        // One run may record Propagation::maxSamples positions, which takes
        // about a second under the sanitizers; more such runs per input
        // would only slow the search down.
        if (sampled > Propagation::maxSamples)
            return;
        const Q::beamPlane_ plane = anyPlane(in);
        Q qx(lambda), qy(lambda);
        if (path.getConfiguration() == BeamPath::open) {
            qx.setRw(anyDouble(in), anyDouble(in));
            qy.setRw(anyDouble(in), anyDouble(in));
        } else {
            qx = path.systemMatrix(Q::x).q0(lambda);
            qy = path.systemMatrix(Q::y).q0(lambda);
        }
        const int before = sampler.getSamples();
        const double lastBefore = sampler.getSamplez(static_cast<unsigned int>(before - 1));
        const bool refused = path.getConfiguration() != BeamPath::open && !path.isStable(plane);
        sampler.run(qx, qy, plane);
        const int samples = sampler.getSamples();
        if (!refused)
            sampled += static_cast<std::size_t>(samples);
        if (refused) {
            if (samples != before ||
                !same(sampler.getSamplez(static_cast<unsigned int>(samples - 1)), lastBefore))
                fail("a refused run changed the samples");
        } else {
            if (samples < 1 || static_cast<std::size_t>(samples) > Propagation::maxSamples)
                fail("a run recorded a number of samples outside its bound", samples);
            // The last position is the exit of the last scalable element or
            // the entrance of a thin one, summed in path order.
            double z0 = 0.0, last = 0.0;
            bool ordered = true;
            for (MatrixGenerator* e : model) {
                const double d = e->getDistance();
                last = e->isScalable() ? z0 + d : z0;
                z0 = z0 + d;
                ordered = ordered && std::isfinite(d) && d >= 0;
            }
            if (!same(sampler.getSamplez(static_cast<unsigned int>(samples - 1)), last))
                fail("a run does not end where the path does", samples);
            if (ordered)
                for (int k = 1; k < samples; ++k)
                    if (sampler.getSamplez(static_cast<unsigned int>(k)) <
                        sampler.getSamplez(static_cast<unsigned int>(k - 1)))
                        fail("positions decrease along a path of non-negative lengths", k);
        }
        for (Q::beamPlane_ p : {Q::x, Q::y}) {
            const int found[] = {sampler.minw(p), sampler.maxw(p), sampler.minR(p), sampler.maxR(p)};
            for (int k : found)
                if (k < -1 || k >= samples)
                    fail("an extreme search returned an index outside the samples", k);
        }
        for (Q::beamPlane_ p : {Q::undefined, Q::x, Q::y, static_cast<Q::beamPlane_>(5)}) {
            (void)sampler.minwValue(p);
            (void)sampler.maxwValue(p);
            (void)sampler.minRValue(p);
            (void)sampler.maxRValue(p);
            (void)sampler.getSampleQ(0u, p);
            (void)sampler.getSampleQ(static_cast<unsigned int>(samples), p);
            (void)sampler.getSampleQ(-1, p);
            for (double z : {0.0, z0Of(samples / 2), 1e308, -1e308,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
                (void)sampler.getSampleQ(z, p);
        }
        if (samples <= 20000 && in.ConsumeBool())
            sampler.writedata("/dev/null");
    }

    double z0Of(int k)
    {
        return sampler.getSamplez(static_cast<unsigned int>(k));
    }

    void runMap()
    {
        if (model.empty() || !in.ConsumeBool())
            return;
        BeamPath copy(path);
        double* px = anyParameter(copy);
        double* py = anyParameter(copy);
        if (!px || !py)
            return;
        const double x0 = *px, y0 = *py;
        const int sx = in.ConsumeIntegralInRange<int>(-1, 6);
        const int sy = in.ConsumeIntegralInRange<int>(-1, 6);
        Stability map(sx, sy);
        map.set(px, py, anyDouble(in), anyDouble(in), &copy);
        map.generate(anyPlane(in));
        if (!same(*px, x0) || !same(*py, y0))
            fail("the stability map did not put its parameters back");
        for (double t : {0.0, 0.5, 1.0, -0.01, 1.01, std::numeric_limits<double>::quiet_NaN()}) {
            (void)map.getResult(t, 1.0 - t);
            (void)map.getXValue(t);
            (void)map.getYValue(t);
        }
        (void)map.getResult(sx - 1, sy);
        (void)map.getResult(-1, 0);
        if (in.ConsumeBool())
            map.writeData("/dev/null");
        map.generate(Q::undefined);
        map.reset();
        if (map.getResult(0.5, 0.5))
            fail("a reset map still gives a mark");
    }

    double* anyParameter(BeamPath& p)
    {
        MatrixGenerator* e = p.getElement(in.ConsumeIntegralInRange<unsigned int>(0, p.getElements() - 1));
        return e ? e->getParameter(in.ConsumeIntegralInRange<int>(0, 4)) : nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The library writes its diagnostic lines (warnings its headers promise,
    // not findings) to standard output; libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Session session(in);
    for (int k = 0; k < maxOperations && in.remaining_bytes() > 0; ++k)
        session.step();
    return 0;
}
