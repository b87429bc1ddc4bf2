// The results of the design on show: its analysis, formed once per change
// and handed to every view that observes it, so that no view analyses on its
// own and all of them show the same numbers. No toolkit here; observers are
// told on the thread that evaluates.
#ifndef QUON_LIB_ANALYSIS_EVALUATION_H
#define QUON_LIB_ANALYSIS_EVALUATION_H

#include <cstdint>
#include <optional>

#include "lib/analysis/beamanalysis.h"
#include "lib/io/observers.h"
#include "lib/optics/q.h"

class BeamPath;

class Evaluation {
public:
    using Observer = Observers<Evaluation>::Observer;
    using Subscription = Observers<Evaluation>::Subscription;

    // The beam an open path starts from: embedded Gaussians and their M^2.
    struct InitialBeam {
        Q x;
        Q y;
        double m2x = 1.0;
        double m2y = 1.0;
    };

    // Analyses `path` at `wavelength` (mm; not a positive number leaves no
    // beam), from `initial` on an open path, and tells every observer.
    // `pathChanged`: the path itself changed (elements, values,
    // configuration), not only a field its beam is drawn from, so its
    // matrices, stability and eigen beam are news too.
    void evaluate(const BeamPath& path, double wavelength, const std::optional<InitialBeam>& initial,
                  bool pathChanged);

    const BeamAnalysis& analysis() const { return result; }
    // The path of the last evaluation, while its observers are told; null
    // otherwise (the path is the caller's).
    const BeamPath* path() const { return evaluated; }
    bool pathChanged() const { return changedPath; }
    // Raised by every evaluation; 0 before the first.
    std::uint64_t serial() const { return count; }

    Subscription subscribe(Observer observer) { return observers.subscribe(std::move(observer)); }

private:
    BeamAnalysis result;
    const BeamPath* evaluated = nullptr;
    bool changedPath = false;
    std::uint64_t count = 0;
    Observers<Evaluation> observers;
};

#endif  // QUON_LIB_ANALYSIS_EVALUATION_H
