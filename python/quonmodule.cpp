// The Python module `quon`: designs, their analysis, beam samples, stability
// maps and sweeps, from the same core calls as the window and quon-cli.
//
// Units as in the window: the wavelength in micrometres, lengths, radii and
// positions in millimetres, angles in radians, parameters in their element's
// own unit. Long computations (sample, stability_map, sweep, match, tolerance) copy the design,
// let go of the interpreter's lock while they run, and hand their results to
// NumPy without copying them again.
#include <pybind11/complex.h>
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/analysisreport.h"
#include "lib/beamreading.h"
#include "lib/beampath.h"
#include "lib/elementcatalogue.h"
#include "lib/match/matchspec.h"
#include "lib/match/modematch.h"
#include "lib/misalignment.h"
#include "lib/numbertext.h"
#include "lib/propagation.h"
#include "lib/setupfile.h"
#include "lib/solver/solver.h"
#include "lib/stability.h"
#include "lib/stabilitygrid.h"
#include "lib/stablezones.h"
#include "lib/sweep.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"
#include "python/jsontopython.h"
#include "python/plotbindings.h"
#include "python/pythonsetup.h"

namespace py = pybind11;

namespace {

using Shared = std::shared_ptr<PythonSetup>;

// Raised for a setup file or text that cannot be read; created with the module.
PyObject* setupError = nullptr;
struct SetupErrorTag {};

[[noreturn]] void raise(PyObject* type, const std::string& message)
{
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// A Python number as a double: int, float, NumPy scalars, anything with
// __float__; TypeError for text, None, booleans and everything else.
double number(py::handle value, const std::string& what)
{
    if (!value.is_none() && !py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value)
        && !py::isinstance<py::bool_>(value)) {
        const double x = PyFloat_AsDouble(value.ptr());
        if (!(x == -1.0 && PyErr_Occurred()))
            return x;
        PyErr_Clear();
    }
    throw py::type_error(what + " must be a number, not " + std::string(py::str(value.get_type().attr("__name__"))));
}

std::string configurationWord(BeamPath::configuration c)
{
    return c == BeamPath::open ? "open" : c == BeamPath::ring ? "ring" : "linear";
}

BeamPath::configuration configurationOf(const std::string& word)
{
    if (word == "linear")
        return BeamPath::cavity;
    if (word == "ring")
        return BeamPath::ring;
    if (word == "open")
        return BeamPath::open;
    throw py::value_error("no configuration '" + word + "': the configurations are 'linear', 'ring' and 'open'");
}

double wavelengthOf(py::handle value)
{
    const double um = number(value, "the wavelength");
    if (!(um > 0.0) || !std::isfinite(um))
        throw py::value_error("the wavelength must be a positive number of micrometres, not "
                              + std::string(py::repr(value)));
    return um;
}

// The kinds a design can hold (the custom kind is listed but cannot be built).
std::vector<std::string> kindNames()
{
    std::vector<std::string> names;
    for (MatrixGenerator::type t : ElementCatalogue::kinds())
        if (ElementCatalogue::create(t))
            names.push_back(ElementCatalogue::displayName(t));
    return names;
}

std::string kindList()
{
    std::string list;
    for (const std::string& name : kindNames())
        list += (list.empty() ? "'" : ", '") + name + "'";
    return list;
}

// An element of 'kind' with every parameter of its kind at its default
// value, in the element's own order, as a setup file lists them.
Setup::Element newElement(const std::string& kind)
{
    const std::optional<MatrixGenerator::type> t = ElementCatalogue::kindFromName(kind);
    std::unique_ptr<MatrixGenerator> made = t ? ElementCatalogue::create(*t) : nullptr;
    if (!made)
        throw py::value_error("no element kind '" + kind + "': the kinds are " + kindList());
    Setup::Element e;
    e.kind = *t;
    for (int j = 0; const double* p = made->getParameter(j); ++j)
        e.parameters.push_back(Setup::Parameter{made->getParameterName(j), *p});
    return e;
}

std::optional<Setup::InitialBeam> initialBeamOf(py::handle value)
{
    if (value.is_none())
        return std::nullopt;
    if (!py::isinstance<py::dict>(value))
        throw py::type_error("initial_beam must be None or a dict {'x': {'w_mm': .., 'R_mm': ..}, 'y': {..}}");
    const py::dict planes = py::reinterpret_borrow<py::dict>(value);
    Setup::InitialBeam beam;
    Setup::Beam* targets[2] = {&beam.x, &beam.y};
    const char* names[2] = {"x", "y"};
    for (int p = 0; p < 2; ++p) {
        if (!planes.contains(names[p]))
            throw py::key_error(std::string("initial_beam has no plane '") + names[p] + "'");
        const py::object plane = planes[names[p]];
        if (!py::isinstance<py::dict>(plane))
            throw py::type_error(std::string("initial_beam['") + names[p] + "'] must be a dict with w_mm and R_mm");
        const py::dict d = py::reinterpret_borrow<py::dict>(plane);
        if (!d.contains("w_mm") || !d.contains("R_mm"))
            throw py::key_error(std::string("initial_beam['") + names[p] + "'] needs w_mm and R_mm");
        targets[p]->w = number(d["w_mm"], "w_mm");
        targets[p]->R = number(d["R_mm"], "R_mm");
        if (d.contains("m2")) {
            const double m2 = number(d["m2"], "m2");
            if (!(m2 >= 1.0) || !std::isfinite(m2))
                throw py::value_error(std::string("initial_beam['") + names[p]
                                      + "']['m2'] must be a finite number of at least 1");
            targets[p]->m2 = m2;
        }
    }
    return beam;
}

// Hands a vector to NumPy: the array owns it from now on, no copy.
template <class T>
py::array adopt(std::vector<T>&& data, std::vector<py::ssize_t> shape, const py::dtype& type)
{
    auto* owned = new std::vector<T>(std::move(data));
    py::capsule release(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array(type, std::move(shape), owned->data(), release);
}

py::array adoptDoubles(std::vector<double>&& data)
{
    const auto n = static_cast<py::ssize_t>(data.size());
    return adopt(std::move(data), {n}, py::dtype::of<double>());
}

// 0/1 bytes are NumPy booleans as they are.
py::array adoptMarks(std::vector<unsigned char>&& data, std::vector<py::ssize_t> shape)
{
    return adopt(std::move(data), std::move(shape), py::dtype::of<bool>());
}

std::unique_ptr<BeamPath> pathOf(const Setup& setup)
{
    std::string message;
    std::unique_ptr<BeamPath> path = setup.toPath(&message);
    if (!path)
        throw py::value_error(message);
    return path;
}

// What a view hands out: a design and the position of one of its elements.
struct ElementView {
    Shared owner;
    std::size_t index;

    Setup::Element& element() const { return owner->setup.elements.at(index); }
};
struct ParameterView {
    Shared owner;
    std::size_t index;

    Setup::Element& element() const { return owner->setup.elements.at(index); }
};

// ---- the computations ------------------------------------------------------

py::dict report(const PythonSetup& self)
{
    const Setup setup = self.setup;
    std::optional<nlohmann::ordered_json> document;
    std::string message;
    {
        py::gil_scoped_release released;
        std::lock_guard<std::mutex> lock(PythonSetup::wavelengthLock());
        if (std::optional<BeamAnalysis> analysis = AnalysisReport::analyse(setup, &message))
            document = AnalysisReport::toJson(setup, *analysis);
    }
    if (!document)
        throw py::value_error(message);
    return JsonToPython::convert(*document);
}

py::dict sample(const PythonSetup& self, py::handle stepValue)
{
    const double step = number(stepValue, "step_mm");
    if (!(step > 0.0) || !std::isfinite(step))
        throw py::value_error("step_mm must be a positive number of millimetres");
    const Setup setup = self.setup;
    std::string refusal;
    std::vector<double> z, wx, Rx, wy, Ry;
    {
        py::gil_scoped_release released;
        std::lock_guard<std::mutex> lock(PythonSetup::wavelengthLock());
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(setup, &refusal);
        // The window's rule for drawing a beam: an open path with an initial
        // beam, or a cavity stable in both planes that is not degenerate.
        if (a) {
            if (!a->x.q || !a->y.q)
                refusal = a->configuration == BeamPath::open
                              ? "an open path needs an initial beam to be sampled"
                              : "the cavity is not stable in both planes (half traces "
                                    + numbertext::formatShortest(a->x.halfTrace) + ", "
                                    + numbertext::formatShortest(a->y.halfTrace)
                                    + "): it has no beam to sample";
            else if (a->degenerate)
                refusal = "the round trip is the unit matrix: the cavity has no unique eigen beam";
            else
                for (const BeamAnalysis::Plane* p : {&a->x, &a->y})
                    if (refusal.empty() && !p->beam())
                        refusal = "no Gaussian beam in " + std::string(p == &a->x ? "x" : "y")
                                  + (a->configuration == BeamPath::open
                                         ? ": the initial beam has no real radius"
                                         : ": the round trip is on the edge of stability");
        }
        if (refusal.empty()) {
            std::unique_ptr<BeamPath> path = setup.toPath();
            Propagation sampler;
            sampler.setBeamPath(path.get());
            sampler.setM2(a->x.m2, a->y.m2);
            sampler.setStepSize(step);
            sampler.run(*a->x.q, *a->y.q, Q::undefined);
            const int n = sampler.getSamples();
            const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
            z.reserve(count);
            wx.reserve(count);
            Rx.reserve(count);
            wy.reserve(count);
            Ry.reserve(count);
            // What BeamReading reads: R = inf for a plane wavefront, NaN
            // where a sample carries no beam.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            for (unsigned int i = 0; i < count; ++i) {
                const std::optional<BeamReading> rx = sampler.getSampleReading(i, Q::x);
                const std::optional<BeamReading> ry = sampler.getSampleReading(i, Q::y);
                z.push_back(sampler.getSamplez(i));
                wx.push_back(rx ? rx->w : nan);
                Rx.push_back(rx ? rx->R : nan);
                wy.push_back(ry ? ry->w : nan);
                Ry.push_back(ry ? ry->R : nan);
            }
        }
    }
    if (!refusal.empty())
        throw py::value_error(refusal);
    py::dict out;
    out["z_mm"] = adoptDoubles(std::move(z));
    out["wx_mm"] = adoptDoubles(std::move(wx));
    out["Rx_mm"] = adoptDoubles(std::move(Rx));
    out["wy_mm"] = adoptDoubles(std::move(wy));
    out["Ry_mm"] = adoptDoubles(std::move(Ry));
    return out;
}

// A Python int or anything that stands for one (NumPy integers); TypeError
// for floats, booleans and everything else. Huge values saturate.
long long wholeNumber(py::handle value, const std::string& what)
{
    if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr()))
        throw py::type_error(what + " must be a whole number");
    const Py_ssize_t n = PyNumber_AsSsize_t(value.ptr(), nullptr);
    if (n == -1 && PyErr_Occurred())
        throw py::error_already_set();
    return static_cast<long long>(n);
}

unsigned threadsOf(py::handle value)
{
    if (value.is_none())
        return 0;
    const long long n = wholeNumber(value, "threads");
    if (n < 1 || n > 1024)
        throw py::value_error("threads must be between 1 and 1024, or None for every core");
    return static_cast<unsigned>(n);
}

int sizeOf(py::handle value, const char* what)
{
    const long long n = wholeNumber(value, what);
    if (n < 1 || n > Stability::maxCells)
        throw py::value_error(std::string(what) + " must be at least 1 and at most "
                              + std::to_string(Stability::maxCells));
    return static_cast<int>(n);
}

py::array stabilityMap(const PythonSetup& self, const std::string& x, const std::string& y,
                       py::handle xWidth, py::handle yWidth, py::handle size,
                       const std::string& plane, py::handle threads)
{
    StabilityGrid::Request request;
    request.x = self.resolve(x);
    request.y = self.resolve(y);
    request.xWidth = number(xWidth, "x_width");
    request.yWidth = number(yWidth, "y_width");
    if (py::isinstance<py::tuple>(size) || py::isinstance<py::list>(size)) {
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(size);
        if (pair.size() != 2)
            throw py::value_error("size must be one number or a pair (nx, ny)");
        request.nx = sizeOf(pair[0], "size");
        request.ny = sizeOf(pair[1], "size");
    } else {
        request.nx = request.ny = sizeOf(size, "size");
    }
    request.plane = PythonSetup::plane(plane, true);
    request.threads = threadsOf(threads);
    const Setup setup = self.setup;
    std::string message;
    std::optional<StabilityGrid::Result> grid;
    {
        py::gil_scoped_release released;
        grid = StabilityGrid::compute(setup, request, &message);
    }
    if (!grid)
        throw py::value_error(message);
    return adoptMarks(std::move(grid->stable), {grid->ny, grid->nx});
}

// A (LO, HI) pair as the text "LO..HI" the core reads, to the last bit.
std::string range(py::handle bounds, const std::string& what)
{
    if (!py::isinstance<py::sequence>(bounds) || py::isinstance<py::str>(bounds))
        throw py::value_error(what + " needs (low, high)");
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(bounds);
    if (pair.size() != 2)
        throw py::value_error(what + " needs (low, high)");
    return numbertext::formatShortest(number(pair[0], what)) + ".."
           + numbertext::formatShortest(number(pair[1], what));
}

py::list solve(const PythonSetup& self, py::dict vary, py::dict targets, py::object constraints, py::object move,
               py::handle seed)
{
    const Setup setup = self.setup;
    SolveProblem problem;
    std::string why;
    const long long seedValue = wholeNumber(seed, "seed");
    if (seedValue < 0)
        throw py::value_error("seed must not be negative");
    problem.seed = static_cast<std::uint64_t>(seedValue);
    for (const auto& item : vary) {
        const std::string key = py::str(item.first).cast<std::string>();
        const auto v = SolveProblem::parseVariable(setup, key + "=" + range(item.second, key), &why);
        if (!v)
            throw py::value_error(why);
        problem.variables.push_back(*v);
    }
    if (!move.is_none())
        for (const auto& item : move.cast<py::dict>()) {
            const std::string key = py::str(item.first).cast<std::string>();
            const auto v = SolveProblem::parseMove(setup, key + "=" + range(item.second, key), &why);
            if (!v)
                throw py::value_error(why);
            problem.variables.push_back(*v);
        }
    for (const auto& item : targets) {
        const std::string key = py::str(item.first).cast<std::string>();
        // VALUE, (VALUE, TOLERANCE) or {"value":, "tolerance":, "weight":}.
        std::string text = key + "=";
        if (py::isinstance<py::dict>(item.second)) {
            const py::dict t = py::reinterpret_borrow<py::dict>(item.second);
            if (!t.contains("value"))
                throw py::value_error("target '" + key + "' needs a value");
            text += numbertext::formatShortest(number(t["value"], key));
            if (t.contains("tolerance"))
                text += "+-" + numbertext::formatShortest(number(t["tolerance"], key));
            if (t.contains("weight"))
                text += "@" + numbertext::formatShortest(number(t["weight"], key));
        } else if (py::isinstance<py::sequence>(item.second) && !py::isinstance<py::str>(item.second)) {
            const py::sequence pair = py::reinterpret_borrow<py::sequence>(item.second);
            if (pair.size() != 2)
                throw py::value_error("target '" + key + "' needs a value or (value, tolerance)");
            text += numbertext::formatShortest(number(pair[0], key)) + "+-"
                    + numbertext::formatShortest(number(pair[1], key));
        } else {
            text += numbertext::formatShortest(number(item.second, key));
        }
        const auto t = SolveProblem::parseTarget(setup, text, &why);
        if (!t)
            throw py::value_error(why);
        problem.targets.push_back(*t);
    }
    if (!constraints.is_none())
        for (const auto& item : constraints.cast<py::dict>()) {
            const std::string key = py::str(item.first).cast<std::string>();
            if (key != "margin")
                throw py::value_error("the only constraint is 'margin', not '" + key + "'");
            const double margin = number(item.second, "margin");
            if (!(margin >= 0.0) || !(margin < 1.0))
                throw py::value_error("margin must be at least 0 and below 1");
            problem.margin = margin;
        }
    std::optional<Solver::Result> result;
    {
        py::gil_scoped_release released;
        std::lock_guard<std::mutex> lock(PythonSetup::wavelengthLock());
        result = Solver::solve(setup, problem, {}, &why);
    }
    if (!result)
        throw py::value_error(why);
    return JsonToPython::convert(Solver::toJson(*result)["solutions"]).cast<py::list>();
}

py::dict sweep(const PythonSetup& self, const std::string& parameter,
               py::array_t<double, py::array::c_style | py::array::forcecast> values,
               py::handle threads, bool withZones)
{
    const ParameterRef ref = self.resolve(parameter);
    const unsigned n = threadsOf(threads);
    if (values.ndim() != 1)
        throw py::value_error("the values must be a one-dimensional sequence of numbers");
    std::vector<double> v(values.data(), values.data() + values.size());
    const Setup setup = self.setup;
    std::string message;
    std::optional<Sweep::Result> r;
    std::optional<StableZones::Result> zones;
    {
        py::gil_scoped_release released;
        r = Sweep::run(setup, ref, v, n, &message);
        if (r && withZones) {
            // The zones' points go through the analysis, which sets Q's
            // process-wide wavelength.
            std::lock_guard<std::mutex> lock(PythonSetup::wavelengthLock());
            zones = StableZones::find(setup, ref, *r, &message);
        }
    }
    if (!r || (withZones && !zones))
        throw py::value_error(message);
    py::dict out;
    const auto count = static_cast<py::ssize_t>(r->value.size());
    out["value"] = adoptDoubles(std::move(r->value));
    out["half_trace_x"] = adoptDoubles(std::move(r->halfTraceX));
    out["half_trace_y"] = adoptDoubles(std::move(r->halfTraceY));
    out["stable_x"] = adoptMarks(std::move(r->stableX), {count});
    out["stable_y"] = adoptMarks(std::move(r->stableY), {count});
    out["w_x_mm"] = adoptDoubles(std::move(r->wX));
    out["w_y_mm"] = adoptDoubles(std::move(r->wY));
    if (zones)
        out["zones"] = JsonToPython::convert(StableZones::toJson(*zones));
    return out;
}

py::object misalignment(const PythonSetup& self, py::handle tiltsValue, const std::string& planeText)
{
    const Q::beamPlane_ plane = PythonSetup::plane(planeText, false);
    if (!tiltsValue.is_none() && !py::isinstance<py::dict>(tiltsValue))
        throw py::type_error("tilts must be a dict {mirror: microradians}");
    std::vector<Misalignment::Tilt> tilts;
    if (!tiltsValue.is_none())
        for (const auto& item : py::reinterpret_borrow<py::dict>(tiltsValue)) {
            std::string key;
            if (py::isinstance<py::int_>(item.first) && !py::isinstance<py::bool_>(item.first))
                key = std::to_string(self.elementIndex(item.first.cast<long>()));
            else if (py::isinstance<py::str>(item.first))
                key = item.first.cast<std::string>();
            else
                throw py::type_error("a tilt's mirror is a name or a position");
            std::string why;
            const std::optional<std::size_t> element = Misalignment::mirror(self.setup, key, &why);
            if (!element)
                throw py::value_error(why);
            const double urad = number(item.second, "a tilt");
            if (!std::isfinite(urad))
                throw py::value_error("a tilt must be a finite number of microradians");
            tilts.push_back({*element, urad});
        }
    std::string message;
    const std::optional<Misalignment::Result> r = Misalignment::compute(self.setup, tilts, plane, &message);
    if (!r)
        throw py::value_error(message);
    return JsonToPython::convert(Misalignment::toJson(*r));
}

Shared readSetup(const SetupFile::ReadResult& read)
{
    if (!read)
        raise(setupError, read.message);
    return std::make_shared<PythonSetup>(*read.setup);
}

std::string elementRepr(const Setup::Element& e)
{
    std::string text = "<quon.Element '" + e.name + "' (" + ElementCatalogue::displayName(e.kind) + ")";
    for (const Setup::Parameter& p : e.parameters)
        text += " " + p.name + "=" + std::string(py::repr(py::float_(p.value)));
    return text + ">";
}

// Mode matching. A source is {"w0":, "z":[, "m2":]}, the text quon-cli
// takes, or (Setup, ELEMENT); a target {"w0":[, "z": Z or (LO, HI)]}, the
// text, or (Setup, ELEMENT[, Z or (LO, HI)]) for the design's mode there.
struct MatchSide {
    std::optional<Setup> design;
    std::string element;
    std::string text;  // the quon-cli text of a typed beam
};

MatchSide matchSide(py::handle value, const char* what, bool target)
{
    MatchSide side;
    if (py::isinstance<py::str>(value)) {
        side.text = value.cast<std::string>();
        return side;
    }
    if (py::isinstance<py::dict>(value)) {
        const py::dict d = py::reinterpret_borrow<py::dict>(value);
        for (const auto& item : d) {
            const std::string key = py::str(item.first).cast<std::string>();
            if (key != "w0" && key != "z" && (target || key != "m2"))
                throw py::value_error(std::string(what) + " has no key '" + key + "': it takes w0, z"
                                      + (target ? "" : " and m2"));
            std::string value;
            if (key == "z" && target && py::isinstance<py::sequence>(item.second))
                value = range(item.second, "z");
            else
                value = numbertext::formatShortest(number(item.second, std::string(what) + " " + key));
            side.text += (side.text.empty() ? "" : ",") + key + "=" + value;
        }
        return side;
    }
    if (py::isinstance<py::tuple>(value)) {
        const py::tuple t = py::reinterpret_borrow<py::tuple>(value);
        if (t.size() >= 2 && t.size() <= (target ? 3u : 2u) && py::isinstance<PythonSetup>(t[0])) {
            side.design = t[0].cast<const PythonSetup&>().setup;
            side.element = py::isinstance<py::int_>(t[1]) ? std::to_string(wholeNumber(t[1], "the element"))
                                                           : py::str(t[1]).cast<std::string>();
            if (t.size() == 3)
                side.text = "z=" + (py::isinstance<py::sequence>(t[2]) ? range(t[2], "z")
                                                                       : numbertext::formatShortest(number(t[2], "z")));
            return side;
        }
    }
    throw py::type_error(std::string(what) + " must be a dict, a text or (Setup, element" + (target ? "[, z])" : ")"));
}

py::list match(py::handle source, py::handle target, py::object lenses, py::object regions, py::object count,
               py::handle minSpacing, py::object wavelength, py::handle minOverlap, py::object progress)
{
    MatchSide from = matchSide(source, "source", false);
    MatchSide to = matchSide(target, "target", true);
    std::optional<double> um;
    if (!wavelength.is_none())
        um = wavelengthOf(wavelength);
    for (MatchSide* side : {&from, &to})
        if (side->design) {
            if (um)
                side->design->wavelength = *um;
            if (side == &to && from.design && from.design->wavelength != to.design->wavelength)
                throw py::value_error("the two designs have different wavelengths: give wavelength_um");
        }
    const double lambdaUm = um ? *um : from.design ? from.design->wavelength : to.design ? to.design->wavelength : 1.064;
    ModeMatch::Problem problem;
    problem.wavelength = lambdaUm * 0.001;
    std::string why;
    {
        // The designs' analysis sets Q's process-wide wavelength.
        std::lock_guard<std::mutex> lock(PythonSetup::wavelengthLock());
        if (from.design) {
            const std::optional<ModeMatch::Beam> b = ModeMatch::beamFromDesign(*from.design, from.element, &why);
            if (!b)
                throw py::value_error("source: " + why);
            problem.source = *b;
        } else {
            const std::optional<MatchSpec::Waist> w = MatchSpec::parseSource(from.text, &why);
            if (!w)
                throw py::value_error(why);
            problem.source = ModeMatch::waist(*w->w0, w->lo, w->m2, problem.wavelength);
        }
        const std::optional<MatchSpec::Waist> w = MatchSpec::parseTarget(to.text, !to.design, &why);
        if (!w)
            throw py::value_error(why);
        if (to.design) {
            const std::optional<ModeMatch::Target> t = ModeMatch::targetFromDesign(*to.design, to.element, w->lo, w->hi, &why);
            if (!t)
                throw py::value_error("target: " + why);
            problem.target = *t;
        } else {
            problem.target = ModeMatch::waistTarget(*w->w0, problem.wavelength, w->lo, w->hi);
        }
    }
    // A list of focal lengths, {"free": (LO, HI)}, or None for the stock list.
    ModeMatch::Lens lens;
    if (lenses.is_none()) {
        lens.focalLengths = ModeMatch::stockLenses();
    } else if (py::isinstance<py::dict>(lenses)) {
        const py::dict d = lenses.cast<py::dict>();
        if (d.size() != 1 || !d.contains("free"))
            throw py::value_error("lenses as a dict takes 'free': (low, high)");
        const std::optional<ModeMatch::Lens> free = MatchSpec::parseLenses(range(d["free"], "free"), &why);
        if (!free)
            throw py::value_error(why);
        lens = *free;
    } else {
        if (!py::isinstance<py::sequence>(lenses) || py::isinstance<py::str>(lenses))
            throw py::type_error("lenses must be a list of focal lengths, {'free': (low, high)} or None");
        const py::sequence list = lenses.cast<py::sequence>();
        if (static_cast<std::size_t>(list.size()) > ModeMatch::maxLenses)
            throw py::value_error("the lens list has " + std::to_string(list.size()) + " focal lengths; at most "
                                  + std::to_string(ModeMatch::maxLenses) + " are searched");
        for (py::handle f : list)
            lens.focalLengths.push_back(number(f, "a focal length"));
        if (lens.focalLengths.empty())
            throw py::value_error("the lens list is empty");
    }
    if (!py::isinstance<py::sequence>(regions) || py::isinstance<py::str>(regions))
        throw py::type_error("regions must be a list of (low, high)");
    const py::sequence regionList = regions.cast<py::sequence>();
    if (regionList.size() == 0)
        throw py::value_error("regions needs one (low, high) per lens, or one for two lenses");
    const std::size_t n = count.is_none() ? static_cast<std::size_t>(regionList.size())
                                          : static_cast<std::size_t>(std::max(0LL, wholeNumber(count, "count")));
    if (n < 1 || n > 2)
        throw py::value_error("count must be 1 or 2");
    if (regionList.size() == 0 || static_cast<std::size_t>(regionList.size()) > n)
        throw py::value_error("regions needs one (low, high) per lens, or one for two lenses");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = std::min<std::size_t>(i, static_cast<std::size_t>(regionList.size()) - 1);
        const std::optional<MatchSpec::Range> r =
            MatchSpec::parseRange(range(regionList[k], "a region"), &why);
        if (!r)
            throw py::value_error("region: " + why);
        ModeMatch::Lens placed = lens;
        placed.from = r->lo;
        placed.to = r->hi;
        problem.lenses.push_back(placed);
    }
    problem.minSpacing = number(minSpacing, "min_spacing");
    problem.minOverlap = number(minOverlap, "min_overlap");

    // progress(fraction) is called with the lock held; False cancels, and
    // so does Ctrl-C, whose KeyboardInterrupt is then raised.
    bool interrupted = false;
    const ModeMatch::Progress report = [&](double fraction) {
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) {
            interrupted = true;
            return false;
        }
        if (progress.is_none())
            return true;
        try {
            const py::object answer = progress(fraction);
            return answer.is_none() || py::bool_(answer);
        } catch (py::error_already_set& e) {
            // Raised once the search is over: nothing is thrown through the core.
            interrupted = true;
            e.restore();
            return false;
        }
    };
    std::optional<ModeMatch::Result> result;
    {
        py::gil_scoped_release released;
        result = ModeMatch::solve(problem, report, &why);
    }
    if (interrupted && PyErr_Occurred())
        throw py::error_already_set();
    if (!result)
        throw py::value_error(why);
    return JsonToPython::convert(ModeMatch::toJson(*result)["solutions"]).cast<py::list>();
}

} // namespace


// Tolerance analysis. spread: {"ELEMENT:PARAM": (kind, half[, shape])} with
// the words quon-cli takes; targets: {"KEY": (value, tolerance)} or
// {"KEY": {"value":, "tolerance":}}. Both are turned into quon-cli's texts
// and read by ToleranceSpec, so that the two front ends refuse alike.
ToleranceSpec toleranceSpec(const Setup& setup, py::handle spread, py::handle targets, py::handle seed)
{
    ToleranceSpec spec;
    const long long seedValue = wholeNumber(seed, "seed");
    if (seedValue < 0)
        throw py::value_error("seed must not be negative");
    spec.seed = static_cast<std::uint64_t>(seedValue);
    if (!py::isinstance<py::dict>(spread))
        throw py::type_error("spread must be a dict {'ELEMENT:PARAM': ('abs' or 'rel', half[, 'uniform' or 'normal'])}");
    std::string why;
    for (const auto& item : py::reinterpret_borrow<py::dict>(spread)) {
        const std::string key = py::str(item.first).cast<std::string>();
        const std::string form = "spread '" + key + "' must be ('abs' or 'rel', half[, 'uniform' or 'normal'])";
        if (!(py::isinstance<py::tuple>(item.second) || py::isinstance<py::list>(item.second)))
            throw py::type_error(form);
        const py::sequence entry = py::reinterpret_borrow<py::sequence>(item.second);
        if (entry.size() < 2 || entry.size() > 3 || !py::isinstance<py::str>(entry[0])
            || (entry.size() == 3 && !py::isinstance<py::str>(entry[2])))
            throw py::type_error(form);
        std::string text = key + "=" + entry[0].cast<std::string>() + ":"
                           + numbertext::formatShortest(number(entry[1], "spread '" + key + "'"));
        if (entry.size() == 3)
            text += ":" + entry[2].cast<std::string>();
        const std::optional<ToleranceSpec::Spread> s = ToleranceSpec::parseSpread(setup, text, &why);
        if (!s)
            throw py::value_error(why);
        spec.spreads.push_back(*s);
    }
    if (!targets.is_none()) {
        if (!py::isinstance<py::dict>(targets))
            throw py::type_error("targets must be a dict {'[ELEMENT:]QUANTITY': (value, tolerance)}");
        for (const auto& item : py::reinterpret_borrow<py::dict>(targets)) {
            const std::string key = py::str(item.first).cast<std::string>();
            std::string text = key + "=";
            if (py::isinstance<py::dict>(item.second)) {
                const py::dict t = py::reinterpret_borrow<py::dict>(item.second);
                if (!t.contains("value"))
                    throw py::value_error("target '" + key + "' needs a value");
                text += numbertext::formatShortest(number(t["value"], key));
                if (t.contains("tolerance"))
                    text += "+-" + numbertext::formatShortest(number(t["tolerance"], key));
            } else if (py::isinstance<py::sequence>(item.second) && !py::isinstance<py::str>(item.second)
                       && py::len(item.second) == 2) {
                const py::sequence pair = py::reinterpret_borrow<py::sequence>(item.second);
                text += numbertext::formatShortest(number(pair[0], key)) + "+-"
                        + numbertext::formatShortest(number(pair[1], key));
            } else {
                throw py::value_error("target '" + key + "' needs (value, tolerance)");
            }
            const std::optional<SolveProblem::Target> t = ToleranceSpec::parseTarget(setup, text, &why);
            if (!t)
                throw py::value_error(why);
            spec.targets.push_back(*t);
        }
    }
    if (!spec.check(&why))
        throw py::value_error(why);
    return spec;
}

// Samples first .. first + count - 1 as Tolerance::Partial's bytes, which
// travel between processes and join exactly.
py::bytes tolerancePartial(const PythonSetup& self, py::handle spread, py::handle targets, py::handle seed,
                           py::handle first, py::handle count, py::handle threads)
{
    const Setup setup = self.setup;
    const ToleranceSpec spec = toleranceSpec(setup, spread, targets, seed);
    const long long from = wholeNumber(first, "first");
    const long long n = wholeNumber(count, "count");
    if (from < 0 || n < 0)
        throw py::value_error("first and count must not be negative");
    const unsigned threadCount = threadsOf(threads);
    std::optional<Tolerance::Partial> part;
    std::string why, bytes;
    {
        py::gil_scoped_release released;
        // Targets take full analyses, which set Q's wavelength.
        std::unique_lock<std::mutex> lock(PythonSetup::wavelengthLock(), std::defer_lock);
        if (!spec.targets.empty())
            lock.lock();
        part = Tolerance::evaluate(setup, spec, static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(n),
                                   threadCount, &why);
        if (part)
            bytes = part->toBytes();
    }
    if (!part)
        throw py::value_error(why);
    return py::bytes(bytes);
}

// The result of the partials' bytes joined in the order of their ranges,
// as a dict with the keys of `quon-cli tolerance --json`.
py::object toleranceSummary(const PythonSetup& self, py::handle spread, py::handle targets, py::handle seed,
                            py::handle parts)
{
    const ToleranceSpec spec = toleranceSpec(self.setup, spread, targets, seed);
    std::vector<Tolerance::Partial> partials;
    for (py::handle part : parts) {
        if (!py::isinstance<py::bytes>(part))
            throw py::type_error("a partial result is bytes");
        std::optional<Tolerance::Partial> p = Tolerance::Partial::fromBytes(part.cast<std::string>());
        if (!p)
            throw py::value_error("not a partial tolerance result");
        partials.push_back(std::move(*p));
    }
    if (partials.empty())
        throw py::value_error("there is no partial result");
    std::stable_sort(partials.begin(), partials.end(),
                     [](const Tolerance::Partial& a, const Tolerance::Partial& b) { return a.first < b.first; });
    Tolerance::Partial whole = std::move(partials.front());
    for (std::size_t k = 1; k < partials.size(); ++k)
        if (!whole.append(partials[k]))
            throw py::value_error("the partial results do not cover one range of samples without gaps");
    if (whole.first != 0 || whole.ranks.size() != spec.spreads.size() || whole.values.size() != spec.targets.size())
        throw py::value_error("the partial results are not those of this analysis");
    return JsonToPython::convert(Tolerance::toJson(Tolerance::summarise(spec, whole)));
}

// The part of the module written in Python: the dispatch to a Dask cluster.
// Its functions belong to the module `quon`, so a worker that unpickles a
// task finds them by name in its own import of the module.
const char* const kPythonPart = R"PY(
import operator as _operator


def _tolerance_chunk(setup, spread, targets, seed, first, count):
    """One range of samples of a tolerance run, as a worker evaluates it."""
    return _tolerance_partial(setup, spread, targets, seed, first, count, None)


def tolerance(setup, spread, targets=None, samples=100000, seed=0, client=None, chunks=None, threads=None):
    """The yield of built copies of a design.

    Draws `samples` designs from the spreads and judges each: stable in both
    planes (an open path always is) and every target met within its
    tolerance.

    spread: {'ELEMENT:PARAM': (kind, half[, shape])}; kind 'abs' (half in the
        parameter's unit: mm, rad, ...) or 'rel' (half a fraction of the
        value, 0.01 for 1 %); shape 'uniform' (the default: anywhere within
        +-half) or 'normal' (half is the standard deviation).
    targets: {'ELEMENT:QUANTITY' or 'length'/'gouy_x'/'gouy_y': (value,
        tolerance)}, the quantities of Setup.solve (radii and lengths in mm,
        phases in degrees).
    samples: 1 to 1e9 (1e8 with targets). seed: the same seed draws the same
        designs, whatever the chunking.
    client: None to run here on `threads` threads (None: every core), or a
        dask.distributed Client: the samples are split into `chunks` ranges
        (default four per worker), each evaluated on a worker from the
        pickled Setup, and joined; the result is the local one to the bit.

    Returns {'yield', 'samples', 'stable', 'passed', 'quantities': {KEY:
    {'count', 'within', 'mean', 'std', 'min', 'p05', 'p50', 'p95', 'max'}},
    'harm': {'ELEMENT:PARAM': r}}, harm being the rank correlation of the
    parameter with failure (positive: copies above the design value fail more
    often), the most harmful first.
    """
    samples = _operator.index(samples)
    if samples < 1:
        raise ValueError("samples must be at least 1")
    if client is None:
        parts = [_tolerance_partial(setup, spread, targets, seed, 0, samples, threads)]
    else:
        # A bad spread, target or count is refused here, not on a worker.
        _tolerance_partial(setup, spread, targets, seed, samples, 0, 1)
        if chunks is None:
            chunks = 4 * max(1, len(client.scheduler_info().get("workers", {})))
        chunks = max(1, min(_operator.index(chunks), samples))
        bounds = [samples * k // chunks for k in range(chunks + 1)]
        futures = [client.submit(_tolerance_chunk, setup, spread, targets, seed, bounds[k],
                                 bounds[k + 1] - bounds[k], pure=False)
                   for k in range(chunks)]
        parts = client.gather(futures)
    return _tolerance_summary(setup, spread, targets, seed, parts)


def map_designs(fn, setups, client=None):
    """[fn(s) for s in setups], here (client None) or on the workers of a
    dask.distributed Client, each design pickled to its worker; the results
    in the order of the designs. fn must be picklable (a function of a
    module the workers can import, or one cloudpickle can carry)."""
    setups = list(setups)
    if client is None:
        return [fn(s) for s in setups]
    return client.gather(client.map(fn, setups, pure=False))
)PY";

PYBIND11_MODULE(quon, m)
{
    m.doc() = "Gaussian beams in paraxial optical systems: designs, their analysis, beam samples, "
              "stability maps and parameter sweeps, from the same core as the Quon window.";

    static py::exception<SetupErrorTag> error(m, "SetupError", PyExc_Exception);
    error.doc() = "A setup file or setup text that cannot be read; the message names the first problem.";
    setupError = error.ptr();

    py::class_<ParameterView>(m, "Parameters",
                              "The parameters of one element, a dict view that writes through to the design.")
        .def("__getitem__", [](const ParameterView& v, const std::string& name) {
            return v.owner->parameter(v.index, name);
        })
        .def("__setitem__", [](const ParameterView& v, const std::string& name, py::handle value) {
            v.owner->parameter(v.index, name);  // KeyError naming the parameters there are
            v.owner->apply(DesignCommand::SetParameter{v.index, name, number(value, "parameter '" + name + "'")});
        })
        .def("__contains__", [](const ParameterView& v, py::handle name) {
            if (!py::isinstance<py::str>(name))
                return false;
            const std::string n = name.cast<std::string>();
            for (const Setup::Parameter& p : v.element().parameters)
                if (p.name == n)
                    return true;
            return false;
        })
        .def("__len__", [](const ParameterView& v) { return v.element().parameters.size(); })
        .def("keys", [](const ParameterView& v) {
            py::list keys;
            for (const Setup::Parameter& p : v.element().parameters)
                keys.append(p.name);
            return keys;
        })
        .def("values", [](const ParameterView& v) {
            py::list values;
            for (const Setup::Parameter& p : v.element().parameters)
                values.append(p.value);
            return values;
        })
        .def("items", [](const ParameterView& v) {
            py::list items;
            for (const Setup::Parameter& p : v.element().parameters)
                items.append(py::make_tuple(p.name, p.value));
            return items;
        })
        .def("__iter__", [](const ParameterView& v) {
            py::list keys;
            for (const Setup::Parameter& p : v.element().parameters)
                keys.append(p.name);
            return py::iter(keys);
        })
        .def("get", [](const ParameterView& v, const std::string& name, py::object fallback) -> py::object {
            for (const Setup::Parameter& p : v.element().parameters)
                if (p.name == name)
                    return py::float_(p.value);
            return fallback;
        }, py::arg("name"), py::arg("default") = py::none())
        .def("__repr__", [](const ParameterView& v) {
            py::dict d;
            for (const Setup::Parameter& p : v.element().parameters)
                d[py::str(p.name)] = p.value;
            return std::string(py::repr(d));
        });

    py::class_<ElementView>(m, "Element", "One element of a design, a view that writes through to it.")
        .def_property_readonly("name", [](const ElementView& v) { return v.element().name; })
        .def_property_readonly("kind", [](const ElementView& v) {
            return ElementCatalogue::displayName(v.element().kind);
        })
        .def_property_readonly("index", [](const ElementView& v) { return v.index; })
        .def_property_readonly("parameters", [](const ElementView& v) { return ParameterView{v.owner, v.index}; })
        .def("__getitem__", [](const ElementView& v, const std::string& name) {
            return v.owner->parameter(v.index, name);
        })
        .def("__setitem__", [](const ElementView& v, const std::string& name, py::handle value) {
            v.owner->parameter(v.index, name);  // KeyError naming the parameters there are
            v.owner->apply(DesignCommand::SetParameter{v.index, name, number(value, "parameter '" + name + "'")});
        })
        .def("__repr__", [](const ElementView& v) { return elementRepr(v.element()); });

    py::class_<PythonSetup, Shared>(m, "Setup", "A design: its configuration, wavelength and elements.")
        .def(py::init([](const std::string& configuration, py::handle wavelength, py::handle elements,
                         const std::string& description, py::handle initialBeam) {
                 Setup s;
                 s.configuration = configurationOf(configuration);
                 s.wavelength = wavelengthOf(wavelength);
                 s.description = description;
                 s.initialBeam = initialBeamOf(initialBeam);
                 if (!py::isinstance<py::sequence>(elements) || py::isinstance<py::str>(elements))
                     throw py::type_error("elements must be a list of (kind, {parameter: value}) or "
                                          "(kind, {parameter: value}, name)");
                 for (py::handle item : elements) {
                     if (!py::isinstance<py::tuple>(item) && !py::isinstance<py::list>(item))
                         throw py::type_error("an element is (kind, {parameter: value}) or "
                                              "(kind, {parameter: value}, name)");
                     const py::sequence entry = py::reinterpret_borrow<py::sequence>(item);
                     if (entry.size() < 2 || entry.size() > 3 || !py::isinstance<py::str>(entry[0])
                         || !py::isinstance<py::dict>(entry[1])
                         || (entry.size() == 3 && !py::isinstance<py::str>(entry[2])))
                         throw py::type_error("an element is (kind, {parameter: value}) or "
                                              "(kind, {parameter: value}, name)");
                     Setup::Element e = newElement(entry[0].cast<std::string>());
                     if (entry.size() == 3)
                         e.name = entry[2].cast<std::string>();
                     for (const auto& p : py::reinterpret_borrow<py::dict>(entry[1])) {
                         const std::string name = py::str(p.first);
                         bool known = false;
                         for (Setup::Parameter& q : e.parameters)
                             if (q.name == name) {
                                 q.value = number(p.second, "parameter '" + name + "'");
                                 known = true;
                             }
                         if (!known)
                             throw py::key_error("element " + std::to_string(s.elements.size())
                                                 + " has no parameter '" + name + "'; "
                                                 + Setup::parametersOf(e.kind));
                     }
                     s.elements.push_back(std::move(e));
                 }
                 auto made = std::make_shared<PythonSetup>(std::move(s));
                 pathOf(made->setup);  // a name used twice is refused here
                 return made;
             }),
             py::arg("configuration") = "linear", py::arg("wavelength_um") = 1.0,
             py::arg("elements") = py::list(), py::arg("description") = "",
             py::arg("initial_beam") = py::none())
        .def_property(
            "configuration", [](const PythonSetup& s) { return configurationWord(s.setup.configuration); },
            [](PythonSetup& s, const std::string& word) {
                s.apply(DesignCommand::SetConfiguration{configurationOf(word)});
            })
        .def_property(
            "wavelength_um", [](const PythonSetup& s) { return s.setup.wavelength; },
            [](PythonSetup& s, py::handle um) { s.apply(DesignCommand::SetWavelength{wavelengthOf(um)}); })
        .def_property(
            "description", [](const PythonSetup& s) { return s.setup.description; },
            [](PythonSetup& s, const std::string& text) { s.apply(DesignCommand::SetDescription{text}); })
        .def_property(
            "initial_beam",
            [](const PythonSetup& s) -> py::object {
                if (!s.setup.initialBeam)
                    return py::none();
                py::dict out;
                out["x"] = py::dict(py::arg("w_mm") = s.setup.initialBeam->x.w, py::arg("R_mm") = s.setup.initialBeam->x.R);
                out["y"] = py::dict(py::arg("w_mm") = s.setup.initialBeam->y.w, py::arg("R_mm") = s.setup.initialBeam->y.R);
                // An ideal Gaussian's dict reads as it always did.
                if (s.setup.initialBeam->x.m2 != 1.0)
                    out["x"]["m2"] = s.setup.initialBeam->x.m2;
                if (s.setup.initialBeam->y.m2 != 1.0)
                    out["y"]["m2"] = s.setup.initialBeam->y.m2;
                return std::move(out);
            },
            [](PythonSetup& s, py::handle beam) { s.apply(DesignCommand::SetInitialBeam{initialBeamOf(beam)}); })
        .def_property_readonly("elements", [](const Shared& s) {
            py::list out;
            for (std::size_t i = 0; i < s->setup.elements.size(); ++i)
                out.append(ElementView{s, i});
            return out;
        })
        .def("__len__", [](const PythonSetup& s) { return s.setup.elements.size(); })
        .def("__getitem__", [](const Shared& s, const std::string& name) {
            return ElementView{s, s->elementIndex(name)};
        })
        .def("__getitem__", [](const Shared& s, long position) {
            return ElementView{s, s->elementIndex(position)};
        })
        .def("__repr__", [](const PythonSetup& s) {
            return "<quon.Setup " + configurationWord(s.setup.configuration) + ", "
                   + std::string(py::repr(py::float_(s.setup.wavelength))) + " um, "
                   + std::to_string(s.setup.elements.size()) + " elements>";
        })
        .def("system_matrix", [](const PythonSetup& s, const std::string& plane) {
            const GaussMatrix g = pathOf(s.setup)->systemMatrix(PythonSetup::plane(plane, false));
            py::array_t<double> out({2, 2});
            auto m = out.mutable_unchecked<2>();
            m(0, 0) = g.A;
            m(0, 1) = g.B;
            m(1, 0) = g.C;
            m(1, 1) = g.D;
            return out;
        }, py::arg("plane") = "x",
             "The system matrix of a plane ('x' or 'y'): the round trip of a cavity from the reference "
             "plane in front of element 0, the single pass of an open path.")
        .def("is_stable", [](const PythonSetup& s, const std::string& plane) {
            return pathOf(s.setup)->isStable(PythonSetup::plane(plane, true));
        }, py::arg("plane") = "both",
             "Whether the system matrix of the plane ('x', 'y' or 'both') is stable.")
        .def("report", &report,
             "The analysis as a dict with the keys of `quon-cli report --json`; non-finite numbers as floats.")
        .def("sample", [](const PythonSetup& s, py::handle step) { return sample(s, step); },
             py::arg("step_mm") = 0.1,
             "The beam along one pass: dict of NumPy arrays z_mm, wx_mm, Rx_mm, wy_mm, Ry_mm "
             "(R infinite for a plane wavefront).")
        .def("stability_map", &stabilityMap, py::arg("x"), py::arg("y"), py::arg("x_width") = 10.0,
             py::arg("y_width") = 10.0, py::arg("size") = 300, py::arg("plane") = "both",
             py::arg("threads") = py::none(),
             "The stability map over two parameters ('ELEMENT:PARAM'): a bool array of shape (ny, nx), "
             "row 0 at the lower end of y; the widths are full widths centred on the current values.")
        .def("solve", &solve, py::arg("vary"), py::arg("targets"), py::arg("constraints") = py::none(),
             py::arg("move") = py::none(), py::arg("seed") = 0,
             "The parameter values that give the beam you want. vary: {'ELEMENT:PARAM': (lo, hi)}, "
             "a tie as 'M1:ROC,M2:ROC'; move: {'ELEMENT': (lo, hi)}, a thin element's position (mm) "
             "between two propagations; targets: {'ELEMENT:QUANTITY' or 'length'/'gouy_x'/'gouy_y': "
             "value, (value, tolerance) or {'value', 'tolerance', 'weight'}} with radii in mm and "
             "phases in degrees; constraints: {'margin': M}. Returns every distinct solution, best "
             "first, as dicts with values, residual, converged, targets and sensitivity (the keys of "
             "`quon-cli solve --json`); without a solution the best compromise, not converged.")
        .def("apply", [](PythonSetup& s, py::dict solution) {
            if (!solution.contains("values"))
                throw py::value_error("a solution has 'values'");
            DesignCommand::Batch batch{"Apply Solution", {}};
            for (const auto& item : py::reinterpret_borrow<py::dict>(solution["values"])) {
                const std::string key = py::str(item.first).cast<std::string>();
                const ParameterRef ref = s.resolve(key);
                batch.commands.push_back(DesignCommand::SetParameter{ref.element, ref.parameter, number(item.second, key)});
            }
            s.apply(batch);
        }, py::arg("solution"), "Sets a solution's values, one step that undo() takes back.")
        .def("sweep", &sweep, py::arg("parameter"), py::arg("values"), py::arg("threads") = py::none(),
             py::arg("zones") = false,
             "One parameter ('ELEMENT:PARAM') over many values: dict of NumPy arrays value, half_trace_x, "
             "half_trace_y, stable_x, stable_y, w_x_mm, w_y_mm; with zones=True also zones, the stable zones of each plane "
             "{'x': [{'from', 'to', 'width', 'w_min_mm'}, ...], 'y': [...]}.")
        .def("misalignment", &misalignment, py::arg("tilts") = py::none(), py::arg("plane") = "x",
             "The optical axis of a cavity with tilted mirrors (tilts: {mirror: microradians}): dict "
             "{'plane', 'elements': [{'index', 'name', 'offset_um', 'angle_urad'}, ...]}.")
        .def("save", [](const PythonSetup& s, const std::string& path) {
            std::string reason;
            if (!SetupFile::save(s.setup, path, &reason))
                raise(PyExc_OSError, path + ": " + reason);
        }, py::arg("path"), "Writes the setup file; an existing file is replaced only by a complete one.")
        .def("to_json", [](const PythonSetup& s) { return SetupFile::write(s.setup); },
             "The setup file text.")
        .def("undo", [](PythonSetup& s) {
            const bool undone = s.document.undo();
            s.setup = s.document.setup();
            return undone;
        }, "Takes back the last edit (a parameter, the wavelength, the configuration, ...), as the "
           "window's Undo does; False when there is none.")
        .def("redo", [](PythonSetup& s) {
            const bool redone = s.document.redo();
            s.setup = s.document.setup();
            return redone;
        }, "Does the last undone edit again; False when there is none.")
        .def(py::pickle([](const PythonSetup& s) { return py::make_tuple(SetupFile::write(s.setup)); },
                        [](const py::tuple& state) {
                            if (state.size() != 1 || !py::isinstance<py::str>(state[0]))
                                throw std::runtime_error("not the state of a quon.Setup");
                            const SetupFile::ReadResult read = SetupFile::parse(state[0].cast<std::string>(), "<pickle>");
                            if (!read)
                                raise(setupError, read.message);
                            return std::make_shared<PythonSetup>(*read.setup);
                        }))
        .def("__copy__", [](const PythonSetup& s) { return std::make_shared<PythonSetup>(s.setup); },
             "A new design with the same content (and an empty undo history).")
        .def("__deepcopy__", [](const PythonSetup& s, py::handle) { return std::make_shared<PythonSetup>(s.setup); },
             py::arg("memo"))
        .def("__eq__", [](const PythonSetup& s, py::handle other) -> py::object {
            if (!py::isinstance<PythonSetup>(other))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(s.setup == other.cast<const PythonSetup&>().setup);
        }, py::is_operator())
        .def_static("from_json", [](const std::string& text) {
            return readSetup(SetupFile::parse(text, "<text>"));
        }, py::arg("text"), "A setup from setup file text; quon.SetupError when it cannot be read.")
        .def_static("load", [](const std::string& path) { return readSetup(SetupFile::read(path)); },
                    py::arg("path"));

    m.def("load", [](const std::string& path) { return readSetup(SetupFile::read(path)); }, py::arg("path"),
          "Reads a setup file; quon.SetupError, with the reader's message, when it cannot be read.");
    m.def("match", &match, py::arg("source"), py::arg("target"), py::arg("lenses") = py::none(),
          py::arg("regions"), py::arg("count") = py::none(), py::arg("min_spacing") = 0.0,
          py::arg("wavelength_um") = py::none(), py::arg("min_overlap") = 0.5, py::arg("progress") = py::none(),
          "Mode matching: the lenses (one or two, count), from a list of focal lengths (None: stock lenses "
          "of +-25 to +-1000 mm) or {'free': (low, high)}, each in its region (mm), that turn the source "
          "({'w0':, 'z':, 'm2':} or (Setup, element)) into the target ({'w0':, 'z': Z or (low, high)}, z "
          "left out: anywhere; or (Setup, element[, z]) for the design's mode there). A list of "
          "{'lenses': [{'f_mm':, 'z_mm':}], 'overlap':, 'sensitivity_per_mm':, 'waist': {'w_mm':, 'z_mm':}} "
          "by overlap, then sensitivity (as `quon-cli match --json`). progress(fraction) may return False "
          "to stop the search early.");
    m.def("beam_overlap", [](std::complex<double> q1, std::complex<double> q2) { return ModeMatch::overlap(q1, q2); },
          py::arg("q1"), py::arg("q2"),
          "4 |Im q1 Im q2| / |conj(q1) - q2|^2 of two beam parameters q = z + i zR (mm) at one plane and one "
          "wavelength: 1 for identical beams, 0 when either is no beam.");
    m.def("kinds", &kindNames, "The element kinds a design can hold, by the names Setup takes.");
    m.def("_tolerance_partial", &tolerancePartial, py::arg("setup"), py::arg("spread"), py::arg("targets"),
          py::arg("seed"), py::arg("first"), py::arg("count"), py::arg("threads") = py::none(),
          "Samples first .. first + count - 1 of a tolerance run as bytes that join exactly (see tolerance).");
    m.def("_tolerance_summary", &toleranceSummary, py::arg("setup"), py::arg("spread"), py::arg("targets"),
          py::arg("seed"), py::arg("parts"), "The result of a tolerance run from the bytes of its ranges.");
    addPlotBindings(m);
    py::exec(kPythonPart, m.attr("__dict__"));
}
