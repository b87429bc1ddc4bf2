// The one analysis of a design that every front end without a window shows
// (quon-cli, the Python module): the design becomes a beam path exactly as
// the window builds it, is analysed by BeamAnalysis at the design's
// wavelength, and is written out as one JSON report.
//
// Units as in the window: the wavelength in micrometres in the setup and the
// report, lengths, radii and positions in millimetres, phases in degrees.
#ifndef QUON_LIB_ANALYSIS_ANALYSISREPORT_H
#define QUON_LIB_ANALYSIS_ANALYSISREPORT_H

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/analysis/beamanalysis.h"
#include "lib/design/setup.h"

class AnalysisReport {
public:
    // Setup -> path (Setup::toPath) -> BeamAnalysis::analyse at the setup's
    // wavelength (um, taken to mm as the window does). An open path starts
    // with the setup's initial beam, each plane's q formed by Q::setRw(R, w)
    // at that wavelength, as the window forms it from its fields; without an
    // initial beam an open path has no beam. None, with one line in
    // 'message', when the setup cannot become a path or its wavelength is not
    // a positive finite number. Every beam parameter carries the design's
    // wavelength: designs may be analysed on several threads at once.
    static std::optional<BeamAnalysis> analyse(const Setup& setup, std::string* message = nullptr);
    // The q of a typed beam at 'lambda' (mm): the typed radius is the real
    // beam's, sqrt(M^2) times that of its embedded Gaussian, whose q this is.
    static Q embeddedBeam(const Setup::Beam& beam, double lambda);

    // The JSON report of `quon-cli report --json`: configuration, wavelength_um,
    // cavity_length_mm, path_length_mm, degenerate, planes.{x,y}.{matrix,
    // half_trace, stable, beam, gouy_deg} and per element index, name, kind,
    // z_mm, length_mm, beam_in, beam_out and waists (per plane null, one
    // waist, or a list where the element holds several), then warnings (the
    // analysis's texts, an empty list when there are none). Numbers are JSON
    // numbers of the very doubles the analysis holds; non-finite ones are
    // the strings "inf", "-inf" and "nan", as in setup files. A beam is what
    // BeamReading reads: R_mm "inf" for a plane wavefront, and null, like
    // absent phases and waists, where there is no beam. 'setup' names the
    // configuration and the wavelength and must be the one 'analysis' was
    // made from.
    static nlohmann::ordered_json toJson(const Setup& setup, const BeamAnalysis& analysis);

    // How the report writes one number: the double itself, or "inf",
    // "-inf", "nan".
    static nlohmann::ordered_json number(double value);
};

#endif // QUON_LIB_ANALYSIS_ANALYSISREPORT_H
