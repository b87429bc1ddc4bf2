// Saving and opening a design of 200 elements, as the window does it: the
// file text written through a new file that is synced and renamed over the
// old one; the file read, parsed and turned into a beam path. And the
// snapshot of a 50-element design that undo and redo take at every edit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/io/replacefile.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"

namespace {

// A linear cavity of 'count' elements: two end mirrors around repeated
// sections of propagation, tilted curved mirror, propagation and Brewster
// plate, every parameter set to a value a new element does not have.
std::unique_ptr<BeamPath> design(int count)
{
    std::unique_ptr<BeamPath> path(new BeamPath());
    auto add = [&](MatrixGenerator::type kind) {
        std::unique_ptr<MatrixGenerator> e = ElementCatalogue::create(kind);
        MatrixGenerator* raw = e.get();
        raw->setName(path->generateUniqueName(ElementCatalogue::displayName(kind)));
        *path << e.release();
        return raw;
    };
    add(MatrixGenerator::flatEndMirror);
    const MatrixGenerator::type section[] = {MatrixGenerator::propagation, MatrixGenerator::curvedMirror,
                                             MatrixGenerator::propagation, MatrixGenerator::brewsterWindow};
    for (int i = 0; path->getElements() < count - 1; ++i) {
        MatrixGenerator* e = add(section[i % 4]);
        for (int k = 0; double* p = e->getParameter(k); ++k)
            *p = 10.0 / 3.0 + i + k * 0.1;
    }
    *add(MatrixGenerator::curvedEndMirror)->getParameter(0) = 400.0;
    return path;
}

Setup setupOf(int count)
{
    Setup s = Setup::fromPath(*design(count));
    s.description = "benchmark design";
    s.wavelength = 1.064;
    s.initialBeam = Setup::InitialBeam{{0.5, 1e300}, {0.5, 1e300}};
    s.diagram = Setup::Diagram{{"Propagation1", "d", 10}, {"Curved Mirror1", "f", 20}};
    return s;
}

std::string benchFile()
{
    return "/tmp/quon_setupfile_bench_" + std::to_string(::getpid()) + ".quon";
}

void BM_SaveSetup200(benchmark::State& state)
{
    const Setup s = setupOf(200);
    const std::string file = benchFile();
    std::string reason;
    for (auto _ : state) {
        if (!SetupFile::save(s, file, &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
    }
    const SetupFile::ReadResult back = SetupFile::read(file);
    if (!back || !(*back.setup == s))
        state.SkipWithError("the saved file does not read back as the design");
    state.counters["bytes"] = static_cast<double>(SetupFile::write(s).size());
    std::remove(file.c_str());
}
BENCHMARK(BM_SaveSetup200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// The text alone, without the file system: what saving costs beyond fsync.
void BM_WriteSetupText200(benchmark::State& state)
{
    const Setup s = setupOf(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(SetupFile::write(s));
}
BENCHMARK(BM_WriteSetupText200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_OpenSetup200(benchmark::State& state)
{
    const Setup s = setupOf(200);
    const std::string file = benchFile();
    if (!SetupFile::save(s, file, nullptr)) {
        state.SkipWithError("the design could not be saved");
        return;
    }
    int elements = 0;
    for (auto _ : state) {
        const SetupFile::ReadResult read = SetupFile::read(file);
        std::unique_ptr<BeamPath> path = read ? read.setup->toPath() : nullptr;
        if (!path) {
            state.SkipWithError(read.message.c_str());
            break;
        }
        elements = path->getElements();
        benchmark::DoNotOptimize(path);
    }
    if (elements != 200)
        state.SkipWithError("the opened path does not hold the 200 elements");
    std::remove(file.c_str());
}
BENCHMARK(BM_OpenSetup200)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// A file of 100 000 elements (SetupFile::maxElements) that leaves every
// name out, read as the window, quon-cli and the Python module read it:
// read, parsed, checked, each element named. Naming once restarted its
// search at 1 for every element, which took minutes here.
void BM_ReadUnnamed100000(benchmark::State& state)
{
    const int count = 100000;
    std::string text = R"({"quon_setup": 1, "configuration": "linear", "wavelength_um": 1.064, "elements": [)";
    text += R"({"kind": "Flat End Mirror"})";
    const char* const section[] = {R"({"kind": "Propagation", "parameters": {"d": 10}})",
                                   R"({"kind": "Curved Mirror", "parameters": {"f": 75, "thetax": 0.1}})",
                                   R"({"kind": "Propagation", "parameters": {"d": 20}})",
                                   R"({"kind": "Lens", "parameters": {"f": 50}})"};
    for (int i = 0; i < count - 2; ++i)
        text += std::string(",") + section[i % 4];
    text += R"(, {"kind": "Curved End Mirror", "parameters": {"ROC": 400}}]})";
    const std::string file = benchFile();
    {
        ReplaceFile out;
        if (!out.open(file) || !out.write(text.data(), text.size()) || !out.commit()) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    std::string last;
    for (auto _ : state) {
        const SetupFile::ReadResult read = SetupFile::read(file);
        if (!read || read.setup->elements.size() != static_cast<std::size_t>(count)) {
            state.SkipWithError(read ? "the setup does not hold every element" : read.message.c_str());
            break;
        }
        // The last section's lens, the 24 999th.
        last = read.setup->elements[static_cast<std::size_t>(count - 4)].name;
    }
    if (last != "Lens" + std::to_string((count - 2) / 4))
        state.SkipWithError(("the last lens is named " + last).c_str());
    state.counters["bytes"] = static_cast<double>(text.size());
    std::remove(file.c_str());
}
BENCHMARK(BM_ReadUnnamed100000)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_SnapshotOfFiftyElements(benchmark::State& state)
{
    const std::unique_ptr<BeamPath> path = design(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(Setup::fromPath(*path));
    if (Setup::fromPath(*path).elements.size() != 50)
        state.SkipWithError("the snapshot does not hold the 50 elements");
}
BENCHMARK(BM_SnapshotOfFiftyElements)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
