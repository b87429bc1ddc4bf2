// The stable zones of a design over one parameter: the intervals of the
// parameter in which the system matrix of a plane is stable, each with the
// smallest beam radius at the swept element inside it. This is the question
// a designer of a pumped solid-state laser asks of the thermal lens: over
// which range of dioptric power the cavity holds a mode, and how tight the
// mode in the crystal gets (for a thin lens in a cavity the width of a zone
// is 2 lambda / (pi w_min^2), so the two numbers belong together).
//
// The zones are found from a sweep's stability flags (Sweep::run over the
// same setup and parameter): each maximal run of stable values is a zone.
// An edge between two values of the sweep is refined by bisection until it
// is known to 1e-9 of the swept range (|last value - first value|); an edge
// at either end of the sweep is that end. The edge reported is the last
// stable point the bisection saw, so every zone's ends are stable. Each
// point is evaluated by AnalysisReport::analyse on the setup with the value
// typed in, so the zones agree with what the window shows at that value.
//
// Units: the parameter's own unit; radii in mm, at the setup's wavelength.
#ifndef QUON_LIB_ANALYSIS_STABLEZONES_H
#define QUON_LIB_ANALYSIS_STABLEZONES_H

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"
#include "lib/analysis/sweep.h"

class StableZones {
public:
    struct Zone {
        double from = 0.0;   // lower edge
        double to = 0.0;     // upper edge
        double width = 0.0;  // to - from
        // The smallest beam radius entering the swept element within the
        // zone, mm; not-a-number where the plane has no beam anywhere in it.
        double wMin = 0.0;
    };
    struct Result {
        std::vector<Zone> x, y;  // ordered by 'from'
    };

    // The zones of both planes. 'sweep' must be Sweep::run's result for the
    // same setup and parameter. None, with the reason in 'message', when the
    // setup cannot be analysed or has no such parameter.
    static std::optional<Result> find(const Setup& setup, const ParameterRef& parameter,
                                      const Sweep::Result& sweep, std::string* message = nullptr);

    // {"x": [{"from", "to", "width", "w_min_mm"}, ...], "y": [...]}, the
    // numbers as AnalysisReport::number writes them but w_min_mm null where
    // there is no beam: what quon-cli and the Python module hand out.
    static nlohmann::ordered_json toJson(const Result& zones);

    // Relative accuracy of the edges: a fraction of the swept range.
    static constexpr double edgeTolerance = 1e-9;
};

#endif // QUON_LIB_ANALYSIS_STABLEZONES_H
