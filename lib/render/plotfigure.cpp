/*
 * Makes one of three figures from a design. Each kind has its own helper that checks the request,
 * runs the matching analysis, copies the page size and titles into an input structure and hands it
 * with the result to the class that composes the drawing. A helper stops at the first step that
 * fails and passes a sentence back through refuse, so later steps can rely on the earlier ones.
 * Nothing is kept between calls.
 */
#include "lib/render/plotfigure.h"

#include <cmath>
#include <memory>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamtodraw.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/propagation.h"
#include "lib/render/beamfigure.h"
#include "lib/render/diagramfigure.h"
#include "lib/analysis/stabilitygrid.h"
#include "lib/analysis/sweep.h"

namespace {

// Lets a caller report and leave in one return statement; the message is dropped when no 'why' was
// given.
std::optional<Figure> refuse(std::string* why, const std::string& message)
{
    if (why)
        *why = message;
    return std::nullopt;
}

// Why the design has no beam to draw (BeamToDraw), as quon-cli's beam says
// it; empty when it has one.
std::string noBeam(const BeamAnalysis& a)
{
    switch (BeamToDraw::lack(a)) {
    case BeamToDraw::Lack::invalidWavelength:
        return "the wavelength must be a positive number of micrometres";
    case BeamToDraw::Lack::initialBeam:
        return "an open path needs an initial beam (\"initial_beam\" in the setup file)";
    case BeamToDraw::Lack::stability:
        return "the cavity is not stable in both planes: it has no beam to draw";
    case BeamToDraw::Lack::degenerate:
        return "the round trip is the unit matrix (degenerate): every beam is its own eigen beam";
    case BeamToDraw::Lack::eigenBeam:
        return "the cavity has no eigen beam";
    case BeamToDraw::Lack::none:
        break;
    }
    // Finding no lack is not enough: the planes are also tested one by one, and the beam is
    // refused only when neither can be drawn. One drawable plane suffices.
    if (!BeamToDraw::drawn(a, 0) && !BeamToDraw::drawn(a, 1))
        return a.configuration == BeamPath::open
                   ? "the initial beam has no real radius in either plane"
                   : "the round trip is on the edge of stability in both planes: it has no beam to draw";
    return std::string();
}

std::optional<Figure> beam(const Setup& setup, const PlotFigure::Request& r, std::string* why)
{
    std::string message;
    const std::optional<BeamAnalysis> analysis = AnalysisReport::analyse(setup, &message);
    if (!analysis)
        return refuse(why, message);
    const std::string reason = noBeam(*analysis);
    if (!reason.empty())
        return refuse(why, reason);
    // The sampler receives a bare pointer while this variable keeps ownership. Being declared
    // before the sampler, the path is destroyed after it.
    std::unique_ptr<BeamPath> path = setup.toPath(&message);
    if (!path)
        return refuse(why, message);
    Propagation sampler;
    sampler.setBeamPath(path.get());
    sampler.setM2(analysis->x.m2, analysis->y.m2);
    // A step of 0 or below leaves the sampler's own step in force.
    if (r.step > 0.0)
        sampler.setStepSize(r.step);
    // Both q values are dereferenced without a test, so this call has to stay behind the noBeam
    // check.
    sampler.run(*analysis->x.q, *analysis->y.q, Q::undefined);
    if (sampler.getSamples() == 0)
        return refuse(why, "the sampler recorded no positions");

    BeamFigure::Input input;
    input.width = r.page.width;
    input.height = r.page.height;
    input.diameter = r.diameter;
    // Every boundary gets its line; only the thin elements (mirrors,
    // lenses) their name, which is what a reader looks for along the beam.
    for (const BeamAnalysis::Element& e : analysis->elements)
        input.marks.push_back(BeamFigure::Mark{e.z, e.length == 0.0 ? e.name : std::string()});
    // Marks sit at the start of each element, so a last element with a length still needs one at
    // its end: starting at 100 mm and 20 mm long, it adds an unnamed mark at 120 mm. For a thin
    // last element this would only repeat its own mark.
    if (!analysis->elements.empty() && analysis->elements.back().length != 0.0)
        input.marks.push_back(
            BeamFigure::Mark{analysis->elements.back().z + analysis->elements.back().length, std::string()});
    return BeamFigure::compose(input, sampler);
}

std::optional<Figure> diagram(const Setup& setup, const PlotFigure::Request& r, std::string* why)
{
    if (!setup.diagram)
        return refuse(why, "the design names no stability diagram (\"diagram\" in the setup file)");
    std::string message;
    StabilityGrid::Request request;
    // The pointer arrays let one loop resolve both axes, writing straight into the x and y fields
    // of the request.
    const Setup::Axis* axes[2] = {&setup.diagram->x, &setup.diagram->y};
    ParameterRef* refs[2] = {&request.x, &request.y};
    double* widths[2] = {&request.xWidth, &request.yWidth};
    double now[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
        const std::optional<ParameterRef> ref =
            ParameterRef::resolve(setup, axes[k]->element + ":" + axes[k]->parameter, &message);
        if (!ref)
            return refuse(why, std::string("the diagram's ") + (k == 0 ? "x" : "y") + " axis: " + message);
        *refs[k] = *ref;
        *widths[k] = axes[k]->width;
        // An axis whose present value cannot be read keeps 0.
        if (const double* v = ref->in(setup))
            now[k] = *v;
    }
    // The cost grows with the square of this number: 4000 per axis already means 16 million grid
    // points.
    if (r.mapSize < 1 || r.mapSize > 4000)
        return refuse(why, "the map needs 1 to 4000 values per axis");
    request.nx = request.ny = r.mapSize;
    const std::optional<StabilityGrid::Result> map = StabilityGrid::compute(setup, request, &message);
    if (!map)
        return refuse(why, message);
    DiagramFigure::Input input;
    input.width = r.page.width;
    input.height = r.page.height;
    input.xTitle = PlotFigure::titleOf(setup, axes[0]->element, axes[0]->parameter);
    input.yTitle = PlotFigure::titleOf(setup, axes[1]->element, axes[1]->parameter);
    input.xNow = now[0];
    input.yNow = now[1];
    return DiagramFigure::compose(input, *map);
}

std::optional<Figure> parameter(const Setup& setup, const PlotFigure::Request& r, std::string* why)
{
    std::string message;
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, r.parameter, &message);
    if (!ref)
        return refuse(why, "the parameter: " + message);
    // Only equal ends are refused; 'from' may be larger than 'to', which gives a falling list of
    // values.
    if (!std::isfinite(r.from) || !std::isfinite(r.to) || r.from == r.to)
        return refuse(why, "the range must be two different finite numbers");
    // At least two values are needed because the spacing below divides by steps - 1.
    if (r.steps < 2 || r.steps > 100000)
        return refuse(why, "the range needs 2 to 100000 values");
    Sweep::Extras extras;
    std::string atName;
    if (r.quantity == ParameterFigure::Quantity::radius) {
        std::size_t at = 0;
        if (!r.at.empty()) {
            const std::optional<std::size_t> e = ParameterRef::elementOf(setup, r.at, &message);
            if (!e)
                return refuse(why, "the element of the radius: " + message);
            at = *e;
        }
        // With no element named, index 0 is used, which an empty design does not have.
        if (at >= setup.elements.size())
            return refuse(why, "the design has no elements");
        // Names are filled in on a copy, just for the axis title; the sweep itself runs on the
        // design as given.
        Setup named = setup;
        named.nameUnnamed();
        atName = named.elements[at].name;
        extras.radiusAt = at;
    }
    extras.gouy = r.quantity == ParameterFigure::Quantity::gouy;
    std::vector<double> values(static_cast<std::size_t>(r.steps));
    // From 0 to 10 in 5 steps this gives 0, 2.5, 5, 7.5 and 10. The last value is set to 'to'
    // directly, so rounding cannot move the end of the range.
    for (int k = 0; k < r.steps; ++k)
        values[static_cast<std::size_t>(k)] =
            k == r.steps - 1 ? r.to : r.from + (r.to - r.from) * k / (r.steps - 1);
    const std::optional<Sweep::Result> result = Sweep::run(setup, *ref, values, extras, 0, &message);
    if (!result)
        return refuse(why, message);
    ParameterFigure::Input input;
    input.width = r.page.width;
    input.height = r.page.height;
    input.quantity = r.quantity;
    input.diameter = r.diameter;
    input.element = atName;
    // Cutting at the last colon leaves the element part of the text, even if the element's name
    // contains a colon itself.
    input.xTitle = PlotFigure::titleOf(setup, ref->text(setup).substr(0, ref->text(setup).rfind(':')),
                                       ref->parameter);
    return ParameterFigure::compose(input, *result);
}

}  // namespace

std::optional<PlotFigure::What> PlotFigure::whatOf(const std::string& text)
{
    // The comparison is exact, so "Beam" gives none.
    if (text == "beam")
        return What::beam;
    if (text == "diagram")
        return What::diagram;
    if (text == "parameter")
        return What::parameter;
    return std::nullopt;
}

std::optional<ParameterFigure::Quantity> PlotFigure::quantityOf(const std::string& text)
{
    if (text == "radius")
        return ParameterFigure::Quantity::radius;
    if (text == "halftrace")
        return ParameterFigure::Quantity::halfTrace;
    if (text == "gouy")
        return ParameterFigure::Quantity::gouy;
    return std::nullopt;
}

std::string PlotFigure::titleOf(const Setup& setup, const std::string& element, const std::string& parameter)
{
    std::string unit;
    // The unit is looked up in a generator created for the element's kind, walking its parameters
    // until getParameter returns null. An unknown element or parameter leaves the unit empty, and
    // the title then has no brackets.
    if (const std::optional<std::size_t> e = ParameterRef::elementOf(setup, element))
        if (std::unique_ptr<MatrixGenerator> g = ElementCatalogue::create(setup.elements[*e].kind))
            for (int k = 0; g->getParameter(k); ++k)
                if (g->getParameterName(k) == parameter)
                    unit = g->getParameterUnit(k);
    return element + ":" + parameter + (unit.empty() ? std::string() : " (" + unit + ")");
}

std::optional<Figure> PlotFigure::make(const Setup& setup, const Request& request, std::string* why)
{
    switch (request.what) {
    case What::diagram:
        return diagram(setup, request, why);
    case What::parameter:
        return parameter(setup, request, why);
    case What::beam:
        // The beam leaves the switch and is handled after it, so the function returns a value on
        // every path.
        break;
    }
    return beam(setup, request, why);
}
