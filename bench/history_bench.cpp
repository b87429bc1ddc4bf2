// The cost of one undo step as every edit and keystroke pays it: the
// snapshot of a 50-element design taken from its beam path, and its record
// in a history that is full (1000 steps), so that each record also drops
// the oldest step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"
#include "lib/design/history.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/design/setup.h"

namespace {

// A linear cavity of 50 elements: end mirrors around repeated sections of
// propagation, tilted curved mirror, propagation and Brewster plate.
std::unique_ptr<BeamPath> fiftyElements()
{
    std::unique_ptr<BeamPath> path(new BeamPath());
    auto add = [&](MatrixGenerator::type kind) {
        MatrixGenerator* e = ElementCatalogue::create(kind).release();
        *path << e;
        e->setName(path->generateUniqueName(e->getTypeString()));
        return e;
    };
    add(MatrixGenerator::flatEndMirror);
    const MatrixGenerator::type section[] = {MatrixGenerator::propagation,
                                             MatrixGenerator::curvedMirror,
                                             MatrixGenerator::propagation,
                                             MatrixGenerator::brewsterWindow};
    for (int i = 0; path->getElements() < 49; ++i) {
        MatrixGenerator* e = add(section[i % 4]);
        for (int k = 0; double* p = e->getParameter(k); ++k)
            *p = 10.0 / 3.0 + i + k * 0.1;
    }
    *add(MatrixGenerator::curvedEndMirror)->getParameter(0) = 400.0;
    return path;
}

// The window's snapshot beyond the path: wavelength, diagram and the texts
// of its input fields.
History::Entry snapshot(const BeamPath& path, const std::string& label)
{
    History::Entry e;
    e.setup = Setup::fromPath(path);
    e.setup.wavelength = 1.064;
    e.setup.diagram = Setup::Diagram{{"Propagation1", "d", 10}, {"Curved Mirror1", "f", 20}};
    e.fields = {"1.064", "", "", "", "", "Propagation1 -> d", "Curved Mirror1 -> f", "10", "20"};
    e.selection = 3;
    e.label = label;
    return e;
}

void BM_SnapshotAndRecordFiftyElements(benchmark::State& state)
{
    const std::unique_ptr<BeamPath> path = fiftyElements();
    double* edited = path->getElement(1)->getParameter(0);
    History history;
    history.start(snapshot(*path, ""), true);
    for (std::size_t i = 0; i < History::defaultMaxSteps; ++i) {
        *edited += 1.0;
        history.record(snapshot(*path, "Edit d of Propagation1"));
    }
    for (auto _ : state) {
        *edited += 1.0;  // every record is a step, as an edit makes it
        history.record(snapshot(*path, "Edit d of Propagation1"));
    }
    if (history.undoSteps() != History::defaultMaxSteps
        || history.current().setup.elements.size() != 50)
        state.SkipWithError("the history does not hold 1000 steps of the 50 elements");
    state.counters["history_bytes"] = static_cast<double>(history.bytes());
}
BENCHMARK(BM_SnapshotAndRecordFiftyElements)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
