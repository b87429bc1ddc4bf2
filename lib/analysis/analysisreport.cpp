#include "lib/analysis/analysisreport.h"

#include <cmath>
#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// w and R of one beam parameter as BeamReading reads them; null where there
// is no beam parameter or it carries no beam (the edge of stability).
Json beam(const std::optional<BeamReading>& r)
{
    if (!r)
        return nullptr;
    Json b = Json::object();
    b["w_mm"] = AnalysisReport::number(r->w);
    b["R_mm"] = AnalysisReport::number(r->R);
    return b;
}

Json waist(const BeamAnalysis::Waist& w)
{
    Json j = Json::object();
    j["z_mm"] = AnalysisReport::number(w.z);
    j["w_mm"] = AnalysisReport::number(w.w);
    j["rayleigh_range_mm"] = AnalysisReport::number(w.rayleighRange);
    return j;
}

// null without a waist, the waist itself for one, a list where the element
// holds several.
Json waists(const std::vector<BeamAnalysis::Waist>& list)
{
    if (list.empty())
        return nullptr;
    if (list.size() == 1)
        return waist(list.front());
    Json all = Json::array();
    for (const BeamAnalysis::Waist& w : list)
        all.push_back(waist(w));
    return all;
}

Json plane(const BeamAnalysis::Plane& p, bool open)
{
    const GaussMatrix& m = p.matrix;
    Json j = Json::object();
    j["matrix"] = Json::array({Json::array({AnalysisReport::number(m.A), AnalysisReport::number(m.B)}),
                               Json::array({AnalysisReport::number(m.C), AnalysisReport::number(m.D)})});
    j["half_trace"] = AnalysisReport::number(p.halfTrace);
    j["stable"] = p.stable;
    j["beam"] = beam(p.beam());
    if (p.m2 != 1.0)  // an ideal Gaussian's report reads as it always did
        j["m2"] = AnalysisReport::number(p.m2);
    j["gouy_deg"] = !open && p.gouyDeg ? AnalysisReport::number(*p.gouyDeg) : Json(nullptr);
    return j;
}

} // namespace

std::optional<BeamAnalysis> AnalysisReport::analyse(const Setup& setup, std::string* message)
{
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path) {
        if (message)
            *message = why;
        return std::nullopt;
    }
    if (!(setup.wavelength > 0.0) || !std::isfinite(setup.wavelength)) {
        if (message)
            *message = "the wavelength must be a positive number of micrometres, not "
                       + number(setup.wavelength).dump();
        return std::nullopt;
    }
    // Typed in micrometres, held in millimetres: the factor the window uses,
    // so the wavelength has the same bits.
    const double lambda = setup.wavelength * 0.001;
    if (setup.configuration == BeamPath::open && setup.initialBeam) {
        const Setup::Beam& bx = setup.initialBeam->x;
        const Setup::Beam& by = setup.initialBeam->y;
        return BeamAnalysis::analyse(*path, lambda, embeddedBeam(bx, lambda), embeddedBeam(by, lambda), bx.m2,
                                     by.m2);
    }
    return BeamAnalysis::analyse(*path, lambda);
}

Q AnalysisReport::embeddedBeam(const Setup::Beam& beam, double lambda)
{
    Q q(lambda);
    q.setRw(beam.R, beam.m2 == 1.0 ? beam.w : beam.w / std::sqrt(beam.m2));
    return q;
}

Json AnalysisReport::number(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

Json AnalysisReport::toJson(const Setup& setup, const BeamAnalysis& analysis)
{
    const bool open = analysis.configuration == BeamPath::open;
    Json doc = Json::object();
    // The words of the setup files, so a report reads like the file it
    // came from.
    doc["configuration"] = PathConfiguration::word(analysis.configuration);
    doc["wavelength_um"] = number(setup.wavelength);
    doc["cavity_length_mm"] = number(analysis.cavityLength);
    doc["path_length_mm"] = number(analysis.pathLength);
    doc["degenerate"] = analysis.degenerate;
    doc["planes"]["x"] = plane(analysis.x, open);
    doc["planes"]["y"] = plane(analysis.y, open);
    Json elements = Json::array();
    for (const BeamAnalysis::Element& e : analysis.elements) {
        Json j = Json::object();
        j["index"] = e.index;
        j["name"] = e.name;
        j["kind"] = e.kind;
        j["z_mm"] = number(e.z);
        j["length_mm"] = number(e.length);
        j["beam_in"]["x"] = beam(analysis.reading(e.qIn[0], 0));
        j["beam_in"]["y"] = beam(analysis.reading(e.qIn[1], 1));
        j["beam_out"]["x"] = beam(analysis.reading(e.qOut[0], 0));
        j["beam_out"]["y"] = beam(analysis.reading(e.qOut[1], 1));
        j["waists"]["x"] = waists(e.waists[0]);
        j["waists"]["y"] = waists(e.waists[1]);
        elements.push_back(std::move(j));
    }
    doc["elements"] = std::move(elements);
    doc["warnings"] = analysis.warnings;
    return doc;
}
