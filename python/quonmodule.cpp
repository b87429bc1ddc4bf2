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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <complex>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamprobe.h"
#include "lib/analysis/beamreading.h"
#include "lib/analysis/beamtodraw.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/match/matchspec.h"
#include "lib/match/modematch.h"
#include "lib/analysis/misalignment.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/propagation.h"
#include "lib/design/setupfile.h"
#include "lib/solver/solver.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/stabilitygrid.h"
#include "lib/analysis/stablezones.h"
#include "lib/analysis/sweep.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"
#include "python/jsontopython.h"
#include "python/plotbindings.h"
#include "python/pythonsetup.h"

namespace py = pybind11;

// Arguments the module checks itself, with its own messages, taken as the
// Python objects they are; each is shown in help() by the Python type a
// caller should pass instead of pybind11's "handle". Results likewise.
namespace quonargs {
// Wraps a Python object in a C++ type of its own. pybind11 chooses the text it shows in a
// signature by C++ type, so each shown type needs a separate struct. The object member owns a
// reference; the handle it converts to is borrowed and must not outlive the wrapper.
#define QUON_PYTHON_TYPE(Name)                                      \
    struct Name {                                                   \
        py::object value;                                           \
        operator py::handle() const { return value; }               \
    };
QUON_PYTHON_TYPE(Float)
QUON_PYTHON_TYPE(Int)
QUON_PYTHON_TYPE(OptionalInt)
QUON_PYTHON_TYPE(Size)
QUON_PYTHON_TYPE(Key)
QUON_PYTHON_TYPE(OptionalName)
QUON_PYTHON_TYPE(ElementList)
QUON_PYTHON_TYPE(BeamDict)
QUON_PYTHON_TYPE(TiltDict)
QUON_PYTHON_TYPE(DiagramDict)
QUON_PYTHON_TYPE(MapResult)
QUON_PYTHON_TYPE(AnyValue)
#undef QUON_PYTHON_TYPE
}  // namespace quonargs

namespace pybind11::detail {
// load takes whatever Python passes, None included, and reports success, so pybind11 neither
// converts nor refuses and the bound function has to check the value. For the same reason such a
// parameter does not make pybind11 move on to a later overload. cast returns a new reference, as
// pybind11 expects of a caster, which is why it counts one up.
#define QUON_PYTHON_CASTER(Name, Shown)                                                        \
    template <>                                                                                \
    struct type_caster<quonargs::Name> {                                                       \
        PYBIND11_TYPE_CASTER(quonargs::Name, const_name(Shown));                               \
        bool load(handle source, bool)                                                         \
        {                                                                                      \
            value.value = reinterpret_borrow<object>(source);                                  \
            return true;                                                                       \
        }                                                                                      \
        static handle cast(const quonargs::Name& source, return_value_policy, handle)          \
        {                                                                                      \
            return source.value.inc_ref();                                                     \
        }                                                                                      \
    };
QUON_PYTHON_CASTER(Float, "float")
QUON_PYTHON_CASTER(Int, "int")
QUON_PYTHON_CASTER(OptionalInt, "Optional[int]")
QUON_PYTHON_CASTER(Size, "Union[int, Tuple[int, int]]")
QUON_PYTHON_CASTER(Key, "Union[str, int]")
QUON_PYTHON_CASTER(OptionalName, "Optional[str]")
QUON_PYTHON_CASTER(ElementList, "List[Tuple[str, Dict[str, float]]]")
QUON_PYTHON_CASTER(BeamDict, "Optional[Dict[str, Dict[str, float]]]")
QUON_PYTHON_CASTER(TiltDict, "Optional[Dict[Union[str, int], float]]")
QUON_PYTHON_CASTER(DiagramDict, "Optional[Dict[str, Dict[str, Union[str, float]]]]")
QUON_PYTHON_CASTER(MapResult, "quon.StabilityMap")
QUON_PYTHON_CASTER(AnyValue, "object")
#undef QUON_PYTHON_CASTER
}  // namespace pybind11::detail

namespace {

using Shared = std::shared_ptr<PythonSetup>;

// Raised for a setup file or text that cannot be read, and for a file that
// does not exist (a SetupError that is also a FileNotFoundError); created
// with the module.
PyObject* setupError = nullptr;
PyObject* setupFileNotFound = nullptr;
// Gives the py::exception template a type to stand for. The error is raised through the Python
// type object kept in setupError, not by throwing this struct.
struct SetupErrorTag {};

// error_already_set fetches the pending Python error when it is constructed, so the error has to
// be set before the throw. The interpreter's lock must be held here.
[[noreturn]] void raise(PyObject* type, const std::string& message)
{
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

// A Python number as a double: int, float, NumPy scalars, anything with
// __float__; TypeError for text, None, booleans and everything else.
double number(py::handle value, const std::string& what)
{
    // bool is a subclass of int in Python, so without the test True would pass as 1.0. Infinity
    // and not-a-number are let through here; R_mm, for one, takes infinity for a plane wavefront,
    // and callers that need a finite value test for it.
    if (!value.is_none() && !py::isinstance<py::str>(value) && !py::isinstance<py::bytes>(value)
        && !py::isinstance<py::bool_>(value)) {
        const double x = PyFloat_AsDouble(value.ptr());
        // -1.0 is both a legal value and PyFloat_AsDouble's sign of failure; the error indicator
        // tells the two apart. A failure is cleared so that the TypeError below is raised with no
        // other error pending.
        if (!(x == -1.0 && PyErr_Occurred()))
            return x;
        PyErr_Clear();
    }
    throw py::type_error(what + " must be a number, not " + std::string(py::str(value.get_type().attr("__name__"))));
}

std::string configurationWord(BeamPath::configuration c)
{
    return PathConfiguration::word(c);
}

BeamPath::configuration configurationOf(const std::string& word)
{
    if (const std::optional<BeamPath::configuration> c = PathConfiguration::named(word))
        return *c;
    throw py::value_error("no configuration '" + word + "': the configurations are "
                          + PathConfiguration::wordList("'", " and "));
}

double wavelengthOf(py::handle value)
{
    const double um = number(value, "the wavelength");
    // Written as !(um > 0) so that not-a-number is refused along with zero and negatives; infinity
    // needs the second test. The message shows the caller's object by its repr, not the converted
    // number.
    if (!(um > 0.0) || !std::isfinite(um))
        throw py::value_error("the wavelength must be a positive number of micrometres, not "
                              + std::string(py::repr(value)));
    return um;
}

// The kinds a design can hold (the custom kind is listed but cannot be built).
std::vector<std::string> kindNames()
{
    std::vector<std::string> names;
    // A kind counts as buildable when the catalogue can create an element of it. newElement
    // applies the same test to a typed kind.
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
    // made is null in two cases, a name the catalogue does not know and a kind it lists but cannot
    // create; both get the same answer.
    std::unique_ptr<MatrixGenerator> made = t ? ElementCatalogue::create(*t) : nullptr;
    if (!made)
        throw py::value_error("no element kind '" + kind + "': the kinds are " + kindList());
    Setup::Element e;
    e.kind = *t;
    // Parameters are numbered from 0 and a null pointer marks the end of them. The values are
    // copied out, since the element they come from is destroyed on return.
    for (int j = 0; const double* p = made->getParameter(j); ++j)
        e.parameters.push_back(Setup::Parameter{made->getParameterName(j), *p});
    return e;
}

// Reads the dict form of an initial beam, which needs both planes: a missing plane or radius is a
// KeyError, a value of the wrong Python type a TypeError. None gives an empty optional, which is
// different from a beam with default values.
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
        // The key may be left out, as the initial_beam getter leaves it out for a plane whose m2
        // is 1; the plane then keeps Setup::Beam's default.
        if (d.contains("m2")) {
            const double m2 = number(d["m2"], "m2");
            // M2 is 1 for an ideal Gaussian and larger for a real beam, so a smaller value is
            // refused.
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
    // The vector object moves to the heap so that its buffer outlives this call; moving a vector
    // hands over its buffer, so the numbers themselves stay where they are.
    auto* owned = new std::vector<T>(std::move(data));
    // The capsule becomes the array's base object: NumPy keeps it alive as long as the array or a
    // view of it exists, and the vector is deleted with the last reference. Without a base
    // py::array would copy the data.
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
    // One byte per mark, the item size of NumPy's bool, is what lets the buffer be used unchanged.
    // The product of shape has to equal the number of marks.
    return adopt(std::move(data), std::move(shape), py::dtype::of<bool>());
}

// Builds the optical path of a design or raises ValueError with the reason toPath gives. Callers
// use the path as a temporary, so it is built anew at each call and cannot go stale after an edit.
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
    // Shares ownership of the design, so a view stays usable after the script has dropped its
    // quon.Setup.
    Shared owner;
    std::size_t index;

    // at() checks the position at each use, since the element may have been removed after the view
    // was made; pybind11 turns the std::out_of_range into an IndexError.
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
    // The analysis and its JSON form are computed on this copy without the lock. Python objects
    // are made after the lock is back, since JsonToPython creates them. A refusal leaves document
    // empty and its reason in message.
    const Setup setup = self.setup;
    std::optional<nlohmann::ordered_json> document;
    std::string message;
    {
        py::gil_scoped_release released;
        if (std::optional<BeamAnalysis> analysis = AnalysisReport::analyse(setup, &message))
            document = AnalysisReport::toJson(setup, *analysis);
    }
    if (!document)
        throw py::value_error(message);
    return JsonToPython::convert(*document);
}

// Samples the beam of a design along one pass. First the analysis decides whether there is a beam
// to draw; refusal stays empty if so, and that empty string is what lets the sampling start. The
// five columns are filled in step, one entry each per sample, and go to NumPy after the lock is
// taken back.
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
        // analyse writes its own reason into refusal when it gives no analysis, which skips the
        // switch and the sampling alike.
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(setup, &refusal);
        // The window's rule for drawing a beam (BeamToDraw); a plane without
        // a beam is then NaN throughout.
        if (a) {
            switch (BeamToDraw::lack(*a)) {
            case BeamToDraw::Lack::invalidWavelength:
                refusal = "the wavelength must be a positive number of micrometres";
                break;
            case BeamToDraw::Lack::initialBeam:
                refusal = "an open path needs an initial beam to be sampled";
                break;
            // The half traces are put in the message so that the reader sees which plane is at
            // fault and by how much: a round trip is stable while its half trace lies between -1
            // and 1.
            case BeamToDraw::Lack::stability:
            case BeamToDraw::Lack::eigenBeam:
                refusal = "the cavity is not stable in both planes (half traces "
                          + numbertext::formatShortest(a->x.halfTrace) + ", "
                          + numbertext::formatShortest(a->y.halfTrace) + "): it has no beam to sample";
                break;
            // With a unit round trip a beam of any q reproduces itself, so there is no single beam
            // to start from.
            case BeamToDraw::Lack::degenerate:
                refusal = "the round trip is the unit matrix: the cavity has no unique eigen beam";
                break;
            case BeamToDraw::Lack::none:
                // One drawable plane is enough to go on; sampling is refused when neither has a
                // beam. The words after the colon differ because an open path takes its beam from
                // the caller and a cavity from its round trip.
                if (!BeamToDraw::drawn(*a, 0) && !BeamToDraw::drawn(*a, 1))
                    refusal = std::string("no Gaussian beam in x")
                              + (a->configuration == BeamPath::open ? ": the initial beam has no real radius"
                                                                    : ": the round trip is on the edge of stability");
                break;
            }
        }
        if (refusal.empty()) {
            // Built again from the same copy, which analyse has just accepted. The unique_ptr
            // keeps ownership while the sampler works on the raw pointer, and it is declared first
            // so that it is destroyed last.
            std::unique_ptr<BeamPath> path = setup.toPath();
            Propagation sampler;
            sampler.setBeamPath(path.get());
            // The path, M2 of both planes and the step are set before run, which produces the
            // samples the getters below read.
            sampler.setM2(a->x.m2, a->y.m2);
            sampler.setStepSize(step);
            sampler.run(*a->x.q, *a->y.q, Q::undefined);
            const int n = sampler.getSamples();
            // A negative count becomes 0 before the cast, which would otherwise make a huge size
            // of it; the arrays are then empty.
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
                // The reading is empty where the plane carries no beam at this sample. NaN is then
                // stored in its place, not skipped, so that index i means the same position in the
                // five arrays.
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
    // A float has no __index__, so 3.0 is refused and not converted; bool has one and must be
    // excluded by name.
    if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr()))
        throw py::type_error(what + " must be a whole number");
    // With a null exception argument a number beyond Py_ssize_t is clipped to the nearest limit
    // and raises no OverflowError: a thread count of 10**30 becomes the largest Py_ssize_t, which
    // the caller's range test then refuses.
    const Py_ssize_t n = PyNumber_AsSsize_t(value.ptr(), nullptr);
    // -1 is a legal result too, so the error indicator decides. A pending error, for instance from
    // a failing __index__, is passed on unchanged.
    if (n == -1 && PyErr_Occurred())
        throw py::error_already_set();
    return static_cast<long long>(n);
}

// 0 is the core's word for every core and stands for None; a typed 0 is refused so that it cannot
// mean that by accident. The bounds are tested before the cast to unsigned, where -1 would turn
// into a very large count.
unsigned threadsOf(py::handle value)
{
    if (value.is_none())
        return 0;
    const long long n = wholeNumber(value, "threads");
    if (n < 1 || n > 1024)
        throw py::value_error("threads must be between 1 and 1024, or None for every core");
    return static_cast<unsigned>(n);
}

// Tests one side of the map against the limit before narrowing to int, so that a saturated whole
// number is refused and not cut to a small one.
int sizeOf(py::handle value, const char* what)
{
    const long long n = wholeNumber(value, what);
    if (n < 1 || n > Stability::maxCells)
        throw py::value_error(std::string(what) + " must be at least 1 and at most "
                              + std::to_string(Stability::maxCells));
    return static_cast<int>(n);
}

// Fills a StabilityGrid::Request from Python values, computes it on a copy of the design and wraps
// the outcome in the Python class StabilityMap. The axes are resolved to element positions in
// self, and those positions are then used with the copy, so the two must have the same element
// order.
py::object stabilityMap(const PythonSetup& self, const std::string& x, const std::string& y,
                       py::handle xWidth, py::handle yWidth, py::handle size,
                       const std::string& plane, py::handle threads)
{
    StabilityGrid::Request request;
    request.x = self.resolve(x);
    request.y = self.resolve(y);
    request.xWidth = number(xWidth, "x_width");
    request.yWidth = number(yWidth, "y_width");
    // Tuple and list are named one by one, since a looser test for a sequence would also take a
    // str. A single number N means a square map of N by N.
    if (py::isinstance<py::tuple>(size) || py::isinstance<py::list>(size)) {
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(size);
        if (pair.size() != 2)
            throw py::value_error("size must be one number or a pair (nx, ny)");
        // The pair is (nx, ny), columns first, while the array's shape is (ny, nx), rows first.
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
    // The values are the very ones each column and row was evaluated at.
    const py::object type = py::module_::import("quon").attr("StabilityMap");
    // The marks of one row, a fixed y, lie next to each other, so mark (j, i) is at j * nx + i.
    // The axis names come from the copy the map was computed on, so a rename made meanwhile does
    // not change them.
    return type(adoptDoubles(std::move(grid->xValues)), adoptDoubles(std::move(grid->yValues)),
                adoptMarks(std::move(grid->stable), {grid->ny, grid->nx}), request.x.text(setup),
                request.y.text(setup), plane);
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

// Translates the dicts into quon-cli's texts and lets SolveProblem's parsers read them, so that
// the checks and their sentences exist once. A refused entry raises ValueError before the search
// starts. The search works on the copy taken at the top, the same one the names were resolved
// against, and of its JSON report the list under solutions is returned.
py::list solve(const PythonSetup& self, py::dict vary, py::dict targets, py::object constraints, py::object move,
               py::handle seed)
{
    const Setup setup = self.setup;
    SolveProblem problem;
    std::string why;
    const long long seedValue = wholeNumber(seed, "seed");
    // Tested before the cast: -1 would become the largest unsigned seed.
    if (seedValue < 0)
        throw py::value_error("seed must not be negative");
    problem.seed = static_cast<std::uint64_t>(seedValue);
    for (const auto& item : vary) {
        // str() also accepts a key that is no str; the parser then judges its text. The entry
        // {'M1:ROC': (50, 200)} becomes "M1:ROC=50..200".
        const std::string key = py::str(item.first).cast<std::string>();
        const auto v = SolveProblem::parseVariable(setup, key + "=" + range(item.second, key), &why);
        if (!v)
            throw py::value_error(why);
        problem.variables.push_back(*v);
    }
    // Moves join the same list as the varied parameters, after them; the parser that reads them is
    // what differs.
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
        // A dict is tested first and a sequence second; what is left is taken for a bare number.
        // An entry with value 0.2, tolerance 0.01 and weight 2 becomes "KEY=0.2+-0.01@2", the
        // weight last whatever the order in the dict.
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
        result = Solver::solve(setup, problem, {}, &why);
    }
    if (!result)
        throw py::value_error(why);
    return JsonToPython::convert(Solver::toJson(*result)["solutions"]).cast<py::list>();
}

// Evaluates the design at the given values of one parameter and, when asked, finds the stable
// zones from that result. pybind11 converts the array argument to contiguous doubles, so a list or
// an array of integers works as well. Zones depend on the sweep, so a failed sweep skips them, and
// one message serves both steps.
py::dict sweep(const PythonSetup& self, const std::string& parameter,
               py::array_t<double, py::array::c_style | py::array::forcecast> values,
               py::handle threads, bool withZones)
{
    const ParameterRef ref = self.resolve(parameter);
    const unsigned n = threadsOf(threads);
    if (values.ndim() != 1)
        throw py::value_error("the values must be a one-dimensional sequence of numbers");
    // Copied out of NumPy's memory while the lock is held, since another Python thread could write
    // to the array once it is released. The plain pointer range is right because c_style makes the
    // array contiguous.
    std::vector<double> v(values.data(), values.data() + values.size());
    const Setup setup = self.setup;
    std::string message;
    std::optional<Sweep::Result> r;
    std::optional<StableZones::Result> zones;
    {
        py::gil_scoped_release released;
        r = Sweep::run(setup, ref, v, n, &message);
        if (r && withZones)
            zones = StableZones::find(setup, ref, *r, &message);
    }
    // Missing zones are an error when they were asked for and normal when they were not.
    if (!r || (withZones && !zones))
        throw py::value_error(message);
    py::dict out;
    // Taken before the moves below empty r->value; the marks need it as their shape.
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
            // elementIndex resolves a negative position first: in a design of 4 elements -1
            // becomes "3". bool is shut out because it is an int in Python.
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

// A file the system refused to open or read raises the OSError of its
// error number, so that `except FileNotFoundError` and `except OSError`
// catch it as they catch open()'s; everything else raises SetupError with
// the reader's message.
Shared readSetup(const SetupFile::ReadResult& read, const std::string& path = std::string())
{
    if (read)
        return std::make_shared<PythonSetup>(*read.setup);
    // Error 0 means that the system reported nothing and the content was at fault, so there is no
    // errno to give and the message stands alone.
    if (read.error == 0)
        raise(setupError, read.message);
    // OSError picks FileNotFoundError for ENOENT by itself, but not when a subclass such as
    // SetupError is called, so the class is chosen here.
    py::handle type = read.error == ENOENT ? setupFileNotFound : setupError;
    // With three arguments OSError fills errno, strerror and filename; a single message would
    // leave them None.
    py::object error = py::reinterpret_borrow<py::object>(type)(read.error, std::strerror(read.error), path);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// A propagation named Gap with d = 100 reads as quon.Element 'Gap' (Propagation) d=100.0. Python's
// own repr writes the values, in digits that read back exactly.
std::string elementRepr(const Setup::Element& e)
{
    std::string text = "<quon.Element '" + e.name + "' (" + ElementCatalogue::displayName(e.kind) + ")";
    for (const Setup::Parameter& p : e.parameters)
        text += " " + p.name + "=" + std::string(py::repr(py::float_(p.value)));
    return text + ">";
}

// An element of 'kind' with the parameters typed as keyword arguments;
// KeyError naming the kind's parameters for one it does not have.
Setup::Element typedElement(const std::string& kind, py::handle name, const py::kwargs& parameters)
{
    Setup::Element e = newElement(kind);
    // None leaves the name empty, the mark of an element still to be named, so a typed empty name
    // is refused and not taken for that.
    if (!name.is_none()) {
        if (!py::isinstance<py::str>(name))
            throw py::type_error("an element's name must be a str");
        e.name = name.cast<std::string>();
        if (e.name.empty())
            throw py::value_error("an element's name must not be empty");
    }
    for (const auto& item : parameters) {
        const std::string key = py::str(item.first);
        bool known = false;
        // The element already has its kind's full list at default values, so a keyword overwrites
        // an entry, and one that meets no entry is unknown. e is local: an exception here leaves
        // the design untouched.
        for (Setup::Parameter& q : e.parameters)
            if (q.name == key) {
                q.value = number(item.second, "parameter '" + key + "'");
                known = true;
            }
        if (!known)
            throw py::key_error("no parameter '" + key + "'; " + Setup::parametersOf(e.kind));
    }
    return e;
}

// A name, or a position counted from the end when negative.
std::size_t elementAt(const PythonSetup& self, py::handle key)
{
    // A str is looked up as a name even if it reads like a number: "0" is an element called 0 and
    // not the first position.
    if (py::isinstance<py::str>(key))
        return self.elementIndex(key.cast<std::string>());
    if (py::isinstance<py::bool_>(key) || !PyIndex_Check(key.ptr()))
        throw py::type_error("an element is named by its name (str) or its position (int)");
    return self.elementIndex(static_cast<long>(wholeNumber(key, "a position")));
}

// A position to insert at or move to, read as list.insert reads it:
// negative counts from the end, beyond either end means that end.
std::size_t slotOf(py::handle value, std::size_t count)
{
    // For 4 elements -1 gives 3, the place in front of the last element; -9 gives -5 and is raised
    // to 0; 7 is lowered to 4, the end. Place 4 is right for an insertion; move lowers it by one
    // more, as an element cannot end there.
    long long i = wholeNumber(value, "a position");
    const long long n = static_cast<long long>(count);
    if (i < 0)
        i += n;
    return static_cast<std::size_t>(std::clamp(i, 0LL, n));
}

// A diagram that still names the element at 'position' loses that axis's
// meaning when the element goes: removed with it, in the same step.
DesignCommand removal(const Setup& setup, std::size_t position)
{
    const std::string& name = setup.elements[position].name;
    // The diagram refers to elements by name, so the name is compared and not the position. One
    // matching axis is enough to drop the whole diagram, as both axes are stored together.
    if (setup.diagram && (setup.diagram->x.element == name || setup.diagram->y.element == name))
        return DesignCommand::Batch{"Remove Element",
                                    {DesignCommand::RemoveElement{position}, DesignCommand::SetDiagram{std::nullopt}}};
    return DesignCommand::RemoveElement{position};
}

py::object diagramOf(const Setup& setup)
{
    if (!setup.diagram)
        return py::none();
    py::dict out;
    // Each key is paired with a pointer to its axis so that both are written by one body. The
    // parameter is put together as ELEMENT:PARAM, the form diagramFrom reads back.
    for (const auto& [key, axis] : {std::pair<const char*, const Setup::Axis*>{"x", &setup.diagram->x},
                                   std::pair<const char*, const Setup::Axis*>{"y", &setup.diagram->y}})
        out[key] = py::dict(py::arg("parameter") = axis->element + ":" + axis->parameter,
                            py::arg("width") = axis->width);
    return std::move(out);
}

// The reverse of diagramOf. The shape of the dict is checked step by step, and a deviation raises
// TypeError with the expected form; an unknown element or parameter raises from resolve. Nothing
// is stored here: the caller builds a command from the result, so a refused value leaves the old
// diagram in place.
std::optional<Setup::Diagram> diagramFrom(const PythonSetup& self, py::handle value)
{
    if (value.is_none())
        return std::nullopt;
    const char* form = "diagram must be None or {'x': {'parameter': 'ELEMENT:PARAM', 'width': W}, 'y': {...}}";
    if (!py::isinstance<py::dict>(value))
        throw py::type_error(form);
    const py::dict d = py::reinterpret_borrow<py::dict>(value);
    Setup::Diagram diagram;
    for (const auto& [key, axis] : {std::pair<const char*, Setup::Axis*>{"x", &diagram.x},
                                   std::pair<const char*, Setup::Axis*>{"y", &diagram.y}}) {
        if (!d.contains(key) || !py::isinstance<py::dict>(d[key]))
            throw py::type_error(form);
        const py::dict a = d[key].cast<py::dict>();
        if (!a.contains("parameter") || !py::isinstance<py::str>(a["parameter"]))
            throw py::type_error(form);
        const ParameterRef ref = self.resolve(a["parameter"].cast<std::string>());
        // Kept as a name, not as the position resolve found, so that the axis stays with its
        // element when others are inserted or moved.
        axis->element = self.setup.elements[ref.element].name;
        axis->parameter = ref.parameter;
        axis->width = a.contains("width") ? number(a["width"], "width") : 10.0;
        if (!(axis->width > 0.0) || !std::isfinite(axis->width))
            throw py::value_error(std::string("the width of the diagram's ") + key
                                  + " axis must be a positive number in the parameter's unit");
    }
    return diagram;
}

// One plane of a beam: q as a complex, what a person reads of it, and the
// Gouy phase gathered since the reference plane; None without a beam.
py::object beamPlane(const std::optional<Q>& q, const std::optional<BeamReading>& reading, double gouyDeg,
                     double z)
{
    // Either one missing means that there is no beam to describe in this plane.
    if (!q || !reading)
        return py::none();
    py::dict out;
    out["q"] = std::complex<double>(q->Real(), q->Imag());
    out["w_mm"] = reading->w;
    out["R_mm"] = reading->R;
    out["waist_w_mm"] = reading->waistRadius;
    // waistDistance counts from the place where q was read, so adding z gives a position along the
    // pass: z = 50 and a distance of -20 put the waist at 30.
    out["waist_z_mm"] = z + reading->waistDistance;
    out["rayleigh_mm"] = reading->rayleighRange;
    out["gouy_deg"] = gouyDeg;
    return std::move(out);
}

// Reads the beam at one position. Whether z lies on the path is judged by BeamProbe::at, whose
// sentence becomes the ValueError. The element's name is looked up in the same copy that was
// probed, so index and name belong together.
py::dict beamAt(const PythonSetup& self, py::handle zValue)
{
    const double z = number(zValue, "z_mm");
    const Setup setup = self.setup;
    std::string why;
    std::optional<BeamProbe::Point> point;
    {
        py::gil_scoped_release released;
        point = BeamProbe::at(setup, z, &why);
    }
    if (!point)
        throw py::value_error(why);
    py::dict out;
    out["z_mm"] = point->z;
    out["element"] = point->element;
    // At the end of the path the index equals the element count and there is no element to name.
    // Both branches are cast to py::object, since the conditional operator needs one common type.
    out["element_name"] = point->element < setup.elements.size() ? py::object(py::str(setup.elements[point->element].name))
                                                                 : py::object(py::none());
    out["x"] = beamPlane(point->x.q, point->x.reading, point->x.gouyDeg, z);
    out["y"] = beamPlane(point->y.q, point->y.reading, point->y.gouyDeg, z);
    return out;
}

// Lists the beam in front of and behind each element. Analysis and Gouy phases come from one copy
// of the design, and entry k of phases is read together with element k of the analysis. The path
// for the phases is built after analyse has accepted the design.
py::list elementBeams(const PythonSetup& self)
{
    const Setup setup = self.setup;
    std::string why;
    std::optional<BeamAnalysis> a;
    std::vector<BeamProbe::ElementPhases> phases;
    {
        py::gil_scoped_release released;
        a = AnalysisReport::analyse(setup, &why);
        if (a) {
            std::unique_ptr<BeamPath> path = setup.toPath();
            phases = BeamProbe::elementPhases(*path, *a);
        }
    }
    if (!a)
        throw py::value_error(why);
    py::list out;
    for (std::size_t k = 0; k < a->elements.size(); ++k) {
        const BeamAnalysis::Element& el = a->elements[k];
        py::dict entry;
        entry["index"] = el.index;
        entry["name"] = el.name;
        entry["kind"] = el.kind;
        entry["z_mm"] = el.z;
        entry["length_mm"] = el.length;
        // The outgoing beam is placed at the element's far end; for an element of length 0 both
        // ends share one z.
        const double zOut = el.z + el.length;
        // Index 0 is the x plane and 1 the y plane in q, reading and phases alike. The waist is
        // counted from el.z for the incoming beam and from zOut for the outgoing one.
        entry["in"] = py::dict(py::arg("x") = beamPlane(el.qIn[0], a->reading(el.qIn[0], 0), phases[k].in[0], el.z),
                               py::arg("y") = beamPlane(el.qIn[1], a->reading(el.qIn[1], 1), phases[k].in[1], el.z));
        entry["out"] = py::dict(py::arg("x") = beamPlane(el.qOut[0], a->reading(el.qOut[0], 0), phases[k].out[0], zOut),
                                py::arg("y") = beamPlane(el.qOut[1], a->reading(el.qOut[1], 1), phases[k].out[1], zOut));
        out.append(entry);
    }
    return out;
}

// The key numbers: configuration, wavelength, elements, stability, length.
std::string setupRepr(const PythonSetup& s)
{
    std::string text = "<quon.Setup " + configurationWord(s.setup.configuration) + ", "
                       + std::string(py::repr(py::float_(s.setup.wavelength))) + " um, "
                       + std::to_string(s.setup.elements.size()) + " elements";
    std::string why;
    std::unique_ptr<BeamPath> path = s.setup.toPath(&why);
    // repr gives a text even for a design that cannot become a path, so the reason in why is
    // dropped and the text ends early.
    if (!path)
        return text + ", not a valid path>";
    text += ", length " + std::string(py::repr(py::float_(path->getCavityLength()))) + " mm";
    // An open path has no round trip to be judged, so it gets no word on stability.
    if (s.setup.configuration != BeamPath::open) {
        const bool x = path->isStable(Q::x), y = path->isStable(Q::y);
        // Read from the left: both planes stable, neither, x alone (so y is the unstable one), and
        // what remains is y alone.
        text += x && y ? ", stable" : !x && !y ? ", unstable" : x ? ", unstable in y" : ", unstable in x";
    }
    return text + ">";
}

// Mode matching. A source is {"w0":, "z":[, "m2":]}, the text quon-cli
// takes, or (Setup, ELEMENT); a target {"w0":[, "z": Z or (LO, HI)]}, the
// text, or (Setup, ELEMENT[, Z or (LO, HI)]) for the design's mode there.
struct MatchSide {
    // Set for the (Setup, ELEMENT) form, as a copy whose wavelength match() may overwrite without
    // touching the caller's design.
    std::optional<Setup> design;
    std::string element;
    std::string text;  // the quon-cli text of a typed beam
};

// Brings one side of a match to either a text or a design with an element. target selects what is
// allowed: a source may give m2 but no range for z, a target a range but no m2. The content of the
// texts is judged later by MatchSpec; a value of another form ends at the TypeError at the bottom.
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
            // For a source this test fails, and a pair then reaches number(), which raises
            // TypeError.
            if (key == "z" && target && py::isinstance<py::sequence>(item.second))
                value = range(item.second, "z");
            else
                value = numbertext::formatShortest(number(item.second, std::string(what) + " " + key));
            // A target {'w0': 0.2, 'z': (100, 300)} becomes "w0=0.2,z=100..300".
            side.text += (side.text.empty() ? "" : ",") + key + "=" + value;
        }
        return side;
    }
    if (py::isinstance<py::tuple>(value)) {
        const py::tuple t = py::reinterpret_borrow<py::tuple>(value);
        // Size and first item are tested together, so a tuple of another make falls through to the
        // TypeError that lists the forms.
        if (t.size() >= 2 && t.size() <= (target ? 3u : 2u) && py::isinstance<PythonSetup>(t[0])) {
            side.design = t[0].cast<const PythonSetup&>().setup;
            side.element = py::isinstance<py::int_>(t[1]) ? std::to_string(wholeNumber(t[1], "the element"))
                                                           : py::str(t[1]).cast<std::string>();
            // Size 3 passes the test above for a target alone. The text then holds z and no w0,
            // since the beam's size comes from the design.
            if (t.size() == 3)
                side.text = "z=" + (py::isinstance<py::sequence>(t[2]) ? range(t[2], "z")
                                                                       : numbertext::formatShortest(number(t[2], "z")));
            return side;
        }
    }
    throw py::type_error(std::string(what) + " must be a dict, a text or (Setup, element" + (target ? "[, z])" : ")"));
}

// Finds lenses that turn one beam into another. The steps build on each other: both sides are read
// into a MatchSide, one wavelength is settled for them, the beams are made for that wavelength,
// then lenses and regions are paired up and the search runs without the lock. An argument refused
// here raises before the search begins.
py::list match(py::handle source, py::handle target, py::object lenses, py::object regions, py::object count,
               py::handle minSpacing, py::object wavelength, py::handle minOverlap, py::object progress)
{
    MatchSide from = matchSide(source, "source", false);
    MatchSide to = matchSide(target, "target", true);
    std::optional<double> um;
    if (!wavelength.is_none())
        um = wavelengthOf(wavelength);
    // The source comes first in the loop, so when the target's turn comes a given wavelength has
    // been written to both and the comparison passes. Without one, two designs have to agree
    // exactly.
    for (MatchSide* side : {&from, &to})
        if (side->design) {
            if (um)
                side->design->wavelength = *um;
            if (side == &to && from.design && from.design->wavelength != to.design->wavelength)
                throw py::value_error("the two designs have different wavelengths: give wavelength_um");
        }
    // In this order: the argument, the source's design, the target's design, and 1.064 when both
    // sides are typed beams. Two designs agree by now, so the order between them does not matter.
    const double lambdaUm = um ? *um : from.design ? from.design->wavelength : to.design ? to.design->wavelength : 1.064;
    ModeMatch::Problem problem;
    // Micrometres to millimetres, the unit of the other lengths in the problem: 1.064 becomes
    // 0.001064.
    problem.wavelength = lambdaUm * 0.001;
    std::string why;
    {
        if (from.design) {
            const std::optional<ModeMatch::Beam> b = ModeMatch::beamFromDesign(*from.design, from.element, &why);
            if (!b)
                throw py::value_error("source: " + why);
            problem.source = *b;
        } else {
            const std::optional<MatchSpec::Waist> w = MatchSpec::parseSource(from.text, &why);
            if (!w)
                throw py::value_error(why);
            // A source's waist has one position, read from lo; hi plays no part.
            problem.source = ModeMatch::waist(*w->w0, w->lo, w->m2, problem.wavelength);
        }
        // Run for a design as well: its text holds z or nothing, and lo and hi are needed in both
        // branches below.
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
    // One lens description is built here and copied for each place further down. It holds a list
    // of focal lengths or, from 'free', what parseLenses makes of a range.
    if (lenses.is_none()) {
        lens.focalLengths = ModeMatch::stockLenses();
    } else if (py::isinstance<py::dict>(lenses)) {
        const py::dict d = lenses.cast<py::dict>();
        // The size is tested with the key, so a dict with 'free' and something else is refused and
        // not read in part.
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
        // None asks for the stock lenses; an empty list leaves nothing to search and is refused.
        if (lens.focalLengths.empty())
            throw py::value_error("the lens list is empty");
    }
    if (!py::isinstance<py::sequence>(regions) || py::isinstance<py::str>(regions))
        throw py::type_error("regions must be a list of (low, high)");
    const py::sequence regionList = regions.cast<py::sequence>();
    if (regionList.size() == 0)
        throw py::value_error("regions needs one (low, high) per lens, or one for two lenses");
    // Without a count there is one lens per region. A negative count is raised to 0 first, because
    // the cast would turn it into a huge number; 0 then fails the test below.
    const std::size_t n = count.is_none() ? static_cast<std::size_t>(regionList.size())
                                          : static_cast<std::size_t>(std::max(0LL, wholeNumber(count, "count")));
    if (n < 1 || n > 2)
        throw py::value_error("count must be 1 or 2");
    // One region may serve two lenses, but a region without a lens would go unused, so a surplus
    // is refused.
    if (regionList.size() == 0 || static_cast<std::size_t>(regionList.size()) > n)
        throw py::value_error("regions needs one (low, high) per lens, or one for two lenses");
    for (std::size_t i = 0; i < n; ++i) {
        // With count 2 and one region k is 0 for both lenses; with two regions k follows i.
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
    // The lock is released during the search, so this takes it before touching Python. It captures
    // by reference and is meant for the solve call below, while those locals are alive.
    const ModeMatch::Progress report = [&](double fraction) {
        py::gil_scoped_acquire held;
        // Python runs its signal handlers when the interpreter gets to them, which it does not
        // while the core computes. A nonzero result means that a handler raised and its exception
        // is pending; the flag lets match() raise it later.
        if (PyErr_CheckSignals() != 0) {
            interrupted = true;
            return false;
        }
        if (progress.is_none())
            return true;
        try {
            const py::object answer = progress(fraction);
            // A progress function without a return statement answers None, which must count as
            // going on; other answers are judged by their truth.
            return answer.is_none() || py::bool_(answer);
        } catch (py::error_already_set& e) {
            // Raised once the search is over: nothing is thrown through the core.
            interrupted = true;
            // Puts the caught exception back as the pending error, for the check after the search;
            // this needs the lock, which is still held.
            e.restore();
            return false;
        }
    };
    std::optional<ModeMatch::Result> result;
    {
        py::gil_scoped_release released;
        result = ModeMatch::solve(problem, report, &why);
    }
    // Comes before the test of result, so that the Python exception wins over whatever the stopped
    // search returned.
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
        // The size is tested before entry[2] is read; entry[1] is left to number(), whose message
        // names the spread.
        if (entry.size() < 2 || entry.size() > 3 || !py::isinstance<py::str>(entry[0])
            || (entry.size() == 3 && !py::isinstance<py::str>(entry[2])))
            throw py::type_error(form);
        // ('rel', 0.01, 'normal') under M1:ROC becomes "M1:ROC=rel:0.01:normal". The words are not
        // checked here; parseSpread refuses a wrong one.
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
                // A missing tolerance is no error at this point: the text goes out without one and
                // ToleranceSpec::parseTarget refuses it in its own words.
                if (t.contains("tolerance"))
                    text += "+-" + numbertext::formatShortest(number(t["tolerance"], key));
            } else if (py::isinstance<py::sequence>(item.second) && !py::isinstance<py::str>(item.second)
                       && py::len(item.second) == 2) {
                const py::sequence pair = py::reinterpret_borrow<py::sequence>(item.second);
                text += numbertext::formatShortest(number(pair[0], key)) + "+-"
                        + numbertext::formatShortest(number(pair[1], key));
            } else {
                // A bare number ends here: unlike a target of solve(), this one has to say how far
                // a copy may be off.
                throw py::value_error("target '" + key + "' needs (value, tolerance)");
            }
            const std::optional<SolveProblem::Target> t = ToleranceSpec::parseTarget(setup, text, &why);
            if (!t)
                throw py::value_error(why);
            spec.targets.push_back(*t);
        }
    }
    // Comes after the loops, since it judges the lists as a whole. A dict cannot hold one key
    // twice, but "M1:ROC" and " M1:ROC" are two keys that parse to the same parameter.
    if (!spec.check(&why))
        throw py::value_error(why);
    return spec;
}

// Samples first .. first + count - 1 as Tolerance::Partial's bytes, which
// travel between processes and join exactly.
py::bytes tolerancePartial(const PythonSetup& self, py::handle spread, py::handle targets, py::handle seed,
                           py::handle first, py::handle count, py::handle threads)
{
    // Both the spec and the evaluation use this copy: parsed spreads hold element positions, which
    // an edit made while the lock is released could shift.
    const Setup setup = self.setup;
    const ToleranceSpec spec = toleranceSpec(setup, spread, targets, seed);
    const long long from = wholeNumber(first, "first");
    const long long n = wholeNumber(count, "count");
    // Tested as signed numbers, before the casts to unsigned in the call below. A count of 0 is
    // allowed; tolerance() uses it to have the arguments checked without drawing samples.
    if (from < 0 || n < 0)
        throw py::value_error("first and count must not be negative");
    const unsigned threadCount = threadsOf(threads);
    std::optional<Tolerance::Partial> part;
    std::string why, bytes;
    {
        py::gil_scoped_release released;
        part = Tolerance::evaluate(setup, spec, static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(n),
                                   threadCount, &why);
        // The bytes are made without the lock as well, as this needs no Python; with targets a
        // partial keeps a number per sample and target, so it can be long.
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
    // The spec is built anew from the same arguments, as the partials carry sums and values but no
    // names or tolerances.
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
    // append joins a range that starts where the one before it ended, so the parts are put in
    // order first and the caller need not sort them.
    std::stable_sort(partials.begin(), partials.end(),
                     [](const Tolerance::Partial& a, const Tolerance::Partial& b) { return a.first < b.first; });
    Tolerance::Partial whole = std::move(partials.front());
    // Ranges 0 to 49 and 50 to 99 join into one of 100 samples; after a gap (the next starts at
    // 60) or an overlap (it starts at 40) append gives false and the whole set is refused.
    for (std::size_t k = 1; k < partials.size(); ++k)
        if (!whole.append(partials[k]))
            throw py::value_error("the partial results do not cover one range of samples without gaps");
    // Joining shows that the parts fit each other, this test that they fit the question: the run
    // starts at sample 0 and has one set of rank sums per spread and one column of values per
    // target.
    if (whole.first != 0 || whole.ranks.size() != spec.spreads.size() || whole.values.size() != spec.targets.size())
        throw py::value_error("the partial results are not those of this analysis");
    return JsonToPython::convert(Tolerance::toJson(Tolerance::summarise(spec, whole)));
}

// The part of the module written in Python: the dispatch to a Dask cluster.
// Its functions belong to the module `quon`, so a worker that unpickles a
// task finds them by name in its own import of the module.
const char* const kPythonPart = R"PY(
import operator as _operator


class StabilityMap:
    """A stability map with its axes.

    x: the nx values of the x parameter, y: the ny values of the y
    parameter (NumPy float arrays, in the parameters' units); stable: a bool
    array of shape (ny, nx), stable[j, i] for the design with x[i] and y[j].
    The values are those the map was evaluated at: from the lower end of
    each range (the current value minus half the width, included) in steps
    of width / n, the upper end left out, so x[i] equals
    numpy.linspace(low, low + width, nx, endpoint=False)[i] up to rounding.
    Row 0 holds the lower end of y, as the window draws it at the top.
    x_parameter, y_parameter name the axes ('ELEMENT:PARAM'); plane is the
    plane judged ('x', 'y' or 'both').

    m['x'], m['y'], m['stable'] read like a dict; numpy.asarray(m) is
    m.stable.
    """

    __slots__ = ("x", "y", "stable", "x_parameter", "y_parameter", "plane")

    def __init__(self, x, y, stable, x_parameter, y_parameter, plane):
        self.x, self.y, self.stable = x, y, stable
        self.x_parameter, self.y_parameter, self.plane = x_parameter, y_parameter, plane

    def __getitem__(self, key):
        if key in ("x", "y", "stable"):
            return getattr(self, key)
        raise KeyError(f"a stability map has 'x', 'y' and 'stable', not {key!r}")

    def keys(self):
        return ("x", "y", "stable")

    def __array__(self, dtype=None, copy=None):
        return self.stable if dtype is None else self.stable.astype(dtype)

    @property
    def shape(self):
        """(ny, nx)"""
        return self.stable.shape

    def __repr__(self):
        ny, nx = self.stable.shape
        return (f"<quon.StabilityMap {self.x_parameter} ({nx} values) x {self.y_parameter} ({ny} values), "
                f"plane {self.plane}, {int(self.stable.sum())} stable>")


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

// Fills the module when Python imports it. Order matters in places: the exception types exist
// before a function can raise them, a class is bound before the classes and methods that mention
// it, so that signatures show its Python name, and Setup is bound before addPlotBindings looks it
// up. The Python part is run last, into the filled module.
PYBIND11_MODULE(quon, m)
{
    m.doc() = "Gaussian beams in paraxial optical systems: designs, their analysis, beam samples, "
              "stability maps and parameter sweeps, from the same core as the Quon window.";

    m.attr("__version__") = QUON_VERSION;

    // static because setupError keeps a plain pointer to the type this object owns; OSError as the
    // base lets except OSError catch it.
    static py::exception<SetupErrorTag> error(m, "SetupError", PyExc_OSError);
    error.doc() = "A setup file or setup text that cannot be read; the message names the file and the first "
                  "problem. An OSError: a file the system refused to open or read has errno, strerror and "
                  "filename set.";
    setupError = error.ptr();
    {
        // setupError has to be set by now. SetupError stands first, so its attributes are found
        // before those of FileNotFoundError; both descend from OSError.
        py::tuple bases = py::make_tuple(py::handle(setupError), py::handle(PyExc_FileNotFoundError));
        setupFileNotFound = PyErr_NewExceptionWithDoc(
            "quon.SetupFileNotFoundError",
            "A setup file that does not exist: both a quon.SetupError and a FileNotFoundError.",
            bases.ptr(), nullptr);
        if (!setupFileNotFound)
            throw py::error_already_set();
        // add_object takes a reference of its own, so the one PyErr_NewExceptionWithDoc returned
        // stays with setupFileNotFound for readSetup to use.
        m.add_object("SetupFileNotFoundError", py::handle(setupFileNotFound));
    }

    // Reading goes to the public copy of the design; writing goes through apply and so becomes an
    // undo step. keys, values, items and iteration make lists of the moment, which later edits do
    // not change.
    py::class_<ParameterView>(m, "Parameters",
                              "The parameters of one element, a dict view that writes through to the design.")
        .def("__getitem__", [](const ParameterView& v, const std::string& name) {
            return v.owner->parameter(v.index, name);
        })
        .def("__setitem__", [](const ParameterView& v, const std::string& name, py::handle value) {
            v.owner->parameter(v.index, name);  // KeyError naming the parameters there are
            // number() runs before the command is applied, so a value of the wrong type leaves the
            // design as it was.
            v.owner->apply(DesignCommand::SetParameter{v.index, name, number(value, "parameter '" + name + "'")});
        })
        .def("__contains__", [](const ParameterView& v, py::handle name) {
            // A key that is not a str gives False and no TypeError.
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
            // The iterator runs over a separate list, so changing parameters inside the loop does
            // not disturb it.
            py::list keys;
            for (const Setup::Parameter& p : v.element().parameters)
                keys.append(p.name);
            return py::iter(keys);
        })
        .def("get", [](const ParameterView& v, const std::string& name, py::object fallback) -> py::object {
            // Unlike v[name], an unknown name is no error here but gives the fallback. The return
            // type is spelled out because the two returns differ in type.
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

    // Views are made when asked for and not kept: two lookups of one element give two view objects
    // over the same design. A view holds a position, so name, kind and parameters answer for the
    // element that is there at the moment of asking.
    py::class_<ElementView>(m, "Element", "One element of a design, a view that writes through to it.")
        .def_property_readonly("name", [](const ElementView& v) { return v.element().name; },
                               "The element's name (str); Setup.rename changes it.")
        .def_property_readonly("kind", [](const ElementView& v) {
            return ElementCatalogue::displayName(v.element().kind);
        }, "The element's kind as quon.kinds() lists it.")
        .def_property_readonly("index", [](const ElementView& v) { return v.index; },
                               "The element's 0-based position in the design when the view was made "
                               "(a view follows positions, not elements, across structural edits).")
        .def_property_readonly("parameters", [](const ElementView& v) { return ParameterView{v.owner, v.index}; },
                               "The element's parameters, a dict view in the kind's own units that writes "
                               "through to the design.")
        .def("__getitem__", [](const ElementView& v, const std::string& name) {
            return v.owner->parameter(v.index, name);
        })
        .def("__setitem__", [](const ElementView& v, const std::string& name, py::handle value) {
            v.owner->parameter(v.index, name);  // KeyError naming the parameters there are
            v.owner->apply(DesignCommand::SetParameter{v.index, name, number(value, "parameter '" + name + "'")});
        })
        .def("__repr__", [](const ElementView& v) { return elementRepr(v.element()); });

    // Lives as long as the module: the docstring points into it.
    static const std::string configurationDoc =
        PathConfiguration::wordList("'", " or ") + "; read and write, one undo step.";
    // The holder is a shared_ptr, the same type as Shared, so lambdas that take const Shared&
    // receive the owner itself and can pass it on to the views. Property setters go through apply
    // with one DesignCommand each; when the document refuses it, setup stays as it was.
    py::class_<PythonSetup, Shared>(m, "Setup", "A design: its configuration, wavelength and elements.")
        .def(py::init([](const std::string& configuration, quonargs::Float wavelength,
                         quonargs::ElementList elementList, const std::string& description,
                         quonargs::BeamDict initialBeam) {
                 const py::handle elements = elementList;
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
                     // The size test comes first, so entry[2] is read for three items alone.
                     // Without a name the element is left to PythonSetup, which names what is
                     // unnamed.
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
                         // s.elements.size() is the position of the element being read, counted
                         // from 0, as it joins the list after this loop.
                         if (!known)
                             throw py::key_error("element " + std::to_string(s.elements.size())
                                                 + " has no parameter '" + name + "'; "
                                                 + Setup::parametersOf(e.kind));
                     }
                     s.elements.push_back(std::move(e));
                 }
                 // Unnamed elements get their names in this constructor, before the path is built,
                 // so generated names take part in the test for names used twice.
                 auto made = std::make_shared<PythonSetup>(std::move(s));
                 pathOf(made->setup);  // a name used twice is refused here
                 return made;
             }),
             py::arg("configuration") = std::string(PathConfiguration::word(BeamPath::cavity)),
             py::arg("wavelength_um") = 1.0,
             py::arg("elements") = py::list(), py::arg("description") = "",
             py::arg("initial_beam") = py::none())
        .def_property(
            "configuration", [](const PythonSetup& s) { return configurationWord(s.setup.configuration); },
            [](PythonSetup& s, const std::string& word) {
                s.apply(DesignCommand::SetConfiguration{configurationOf(word)});
            }, configurationDoc.c_str())
        .def_property(
            "wavelength_um", [](const PythonSetup& s) { return s.setup.wavelength; },
            [](PythonSetup& s, quonargs::Float um) { s.apply(DesignCommand::SetWavelength{wavelengthOf(um)}); },
            "The wavelength in micrometres (a positive number); read and write, one undo step.")
        .def_property(
            "description", [](const PythonSetup& s) { return s.setup.description; },
            [](PythonSetup& s, const std::string& text) { s.apply(DesignCommand::SetDescription{text}); },
            "The design's free text (str); read and write, one undo step.")
        .def_property(
            "diagram", [](const PythonSetup& s) { return diagramOf(s.setup); },
            [](PythonSetup& s, quonargs::DiagramDict value) {
                s.apply(DesignCommand::SetDiagram{diagramFrom(s, value)});
            },
            "The stability diagram's axes, which `quon-cli map` and the window use when none are given: "
            "None or {'x': {'parameter': 'ELEMENT:PARAM', 'width': W}, 'y': {...}}, W the full width in the "
            "parameter's unit (default 10); read and write, one undo step. Renaming an element keeps its "
            "axis; removing it removes the diagram.")
        .def_property(
            "initial_beam",
            [](const PythonSetup& s) -> py::object {
                if (!s.setup.initialBeam)
                    return py::none();
                // A fresh dict at each reading: changing it does not change the design, it has to
                // be assigned back.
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
            [](PythonSetup& s, quonargs::BeamDict beam) { s.apply(DesignCommand::SetInitialBeam{initialBeamOf(beam)}); },
            "The beam an open path starts with: None or {'x': {'w_mm': w, 'R_mm': R[, 'm2': M2]}, 'y': {...}} "
            "(R_mm = math.inf at a waist); read and write, one undo step.")
        .def_property_readonly("elements", [](const Shared& s) {
            // The views stand for positions 0 to size - 1 as of now; after an insertion they show
            // what has moved to those positions.
            py::tuple out(s->setup.elements.size());
            for (std::size_t i = 0; i < s->setup.elements.size(); ++i)
                out[i] = py::cast(ElementView{s, i});
            return out;
        }, "The elements in path order, a tuple of quon.Element views (a tuple: the design changes "
           "through append, insert, del, move and rename, never through this sequence).")
        .def("__len__", [](const PythonSetup& s) { return s.setup.elements.size(); }, "The number of elements.")
        .def("__iter__", [](const Shared& s) {
            // The number of views is fixed when the loop starts, so an element appended inside it
            // is not visited.
            py::tuple out(s->setup.elements.size());
            for (std::size_t i = 0; i < s->setup.elements.size(); ++i)
                out[i] = py::cast(ElementView{s, i});
            return py::iter(out);
        }, "The elements in path order.")
        .def("__contains__", [](const PythonSetup& s, quonargs::AnyValue name) {
            if (!py::isinstance<py::str>(name))
                return false;
            const std::string text = name.value.cast<std::string>();
            for (const Setup::Element& e : s.setup.elements)
                if (e.name == text)
                    return true;
            return false;
        }, py::arg("name"), "Whether an element has this name.")
        .def("__getitem__", [](const Shared& s, const std::string& name) {
            // pybind11 tries overloads in the order of their definition: a str matches this one,
            // an integer fails here and goes on to the next.
            return ElementView{s, s->elementIndex(name)};
        }, py::arg("name"), "The element of this name (KeyError listing the names there are).")
        .def("__getitem__", [](const Shared& s, long position) {
            return ElementView{s, s->elementIndex(position)};
        }, py::arg("position"), "The element at this 0-based position; negative counts from the end.")
        .def("__delitem__", [](PythonSetup& s, quonargs::Key key) {
            // elementAt raises for an unknown key before removal builds its command. removal looks
            // at the diagram as well, so the command is a batch when an axis names the element.
            s.apply(removal(s.setup, elementAt(s, key)));
        }, py::arg("key"), "Removes the element of this name or position, one undo step.")
        .def("append", [](const Shared& s, const std::string& kind, quonargs::OptionalName name,
                          const py::kwargs& parameters) {
            // Read before the insertion, when the count is the position the new element will get;
            // afterwards it serves for the view.
            const std::size_t at = s->setup.elements.size();
            s->apply(DesignCommand::InsertElement{at, typedElement(kind, name, parameters)});
            return ElementView{s, at};
        }, py::arg("kind"), py::arg("name") = py::none(),
           "Adds an element of this kind (quon.kinds()) at the end of the path, e.g. "
           "s.append('Propagation', 'Gap', d=100): parameters as keyword arguments in the kind's units, "
           "the others at their defaults; without a name it gets the window's ('Propagation2'). "
           "Returns the new element; one undo step. KeyError for a parameter the kind does not have, "
           "ValueError for an unknown kind or a name already used.")
        .def("insert", [](const Shared& s, quonargs::Int position, const std::string& kind,
                          quonargs::OptionalName name, const py::kwargs& parameters) {
            // For 3 elements insert(-1, ...) gives 2, in front of the last one, and insert(10,
            // ...) gives 3, the same as append.
            const std::size_t at = slotOf(position, s->setup.elements.size());
            s->apply(DesignCommand::InsertElement{at, typedElement(kind, name, parameters)});
            return ElementView{s, at};
        }, py::arg("position"), py::arg("kind"), py::arg("name") = py::none(),
           "Inserts an element in front of the element at this 0-based position (read as list.insert "
           "reads it: negative counts from the end, beyond the end appends); otherwise as append.")
        .def("move", [](const Shared& s, quonargs::Key key, quonargs::Int position) {
            const std::size_t from = elementAt(*s, key);
            std::size_t to = slotOf(position, s->setup.elements.size());
            // slotOf may give the count itself, a place to insert at but not one an element can
            // end at. With 3 elements position 5 becomes 3 and then 2. The count is at least 1
            // here, because elementAt has found an element.
            to = std::min(to, s->setup.elements.size() - 1);
            // A move to the same place is left out, so it adds no empty step to the undo history.
            if (from != to)
                s->apply(DesignCommand::MoveElement{from, to});
            return ElementView{s, to};
        }, py::arg("key"), py::arg("position"),
           "Moves the element of this name (or position) so that it ends at this 0-based position "
           "(negative counts from the end); the others keep their order. One undo step.")
        .def("rename", [](PythonSetup& s, quonargs::Key key, const std::string& name) {
            s.apply(DesignCommand::RenameElement{elementAt(s, key), name});
        }, py::arg("old"), py::arg("new"),
           "Renames an element (named by its name or position); a diagram axis on it follows. "
           "ValueError for an empty name or one already used. One undo step.")
        .def("__repr__", &setupRepr)
        .def("system_matrix", [](const PythonSetup& s, const std::string& plane) {
            const GaussMatrix g = pathOf(s.setup)->systemMatrix(PythonSetup::plane(plane, false));
            py::array_t<double> out({2, 2});
            // Unchecked access leaves out the bounds tests; the four indices are fixed and fit the
            // shape of 2 by 2.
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
        .def("beam_at", [](const PythonSetup& s, quonargs::Float z) { return beamAt(s, z); }, py::arg("z_mm"),
             "The beam at z_mm millimetres along one pass (0 to the path's length; a linear cavity one way, "
             "as the beam plot shows it): {'z_mm', 'element' (0-based position of the element z lies in, "
             "or in front of on a boundary; the element count at the end), 'element_name', 'x', 'y'}. "
             "Each plane is None without a beam, else {'q': complex beam parameter z + i zR in mm, "
             "'w_mm', 'R_mm' (inf for a plane wavefront), 'waist_w_mm', 'waist_z_mm' (the waist's "
             "position along the pass), 'rayleigh_mm', 'gouy_deg' (the Gouy phase gathered since z = 0)}. "
             "On a boundary it is the beam arriving there, in front of thin elements at that position. "
             "ValueError off the path, inside an element that cannot be split, or for a design the "
             "analysis refuses.")
        .def("element_beams", &elementBeams,
             "Per element, in path order: {'index', 'name', 'kind', 'z_mm', 'length_mm', 'in': {'x', "
             "'y'}, 'out': {'x', 'y'}}, each plane as beam_at gives it (None without a beam): the beam "
             "entering and leaving the element, q as a complex, and the Gouy phase gathered from z = 0.")
        .def("sample", [](const PythonSetup& s, quonargs::Float step) { return sample(s, step); },
             py::arg("step_mm") = 0.1,
             "The beam along one pass: dict of NumPy arrays z_mm, wx_mm, Rx_mm, wy_mm, Ry_mm "
             "(R infinite for a plane wavefront).")
        .def("stability_map", [](const PythonSetup& s, const std::string& x, const std::string& y,
                                 quonargs::Float xWidth, quonargs::Float yWidth, quonargs::Size size,
                                 const std::string& plane, quonargs::OptionalInt threads) {
            // The wrapper lets help() show quon.StabilityMap as the result; the object inside is
            // handed on unchanged.
            return quonargs::MapResult{stabilityMap(s, x, y, xWidth, yWidth, size, plane, threads)};
        }, py::arg("x"), py::arg("y"), py::arg("x_width") = 10.0,
             py::arg("y_width") = 10.0, py::arg("size") = 300, py::arg("plane") = "both",
             py::arg("threads") = py::none(),
             "The stability map over two parameters ('ELEMENT:PARAM'; x_width, y_width full widths in the "
             "parameters' units, centred on their current values; size N or (nx, ny); plane 'x', 'y' or "
             "'both'): a quon.StabilityMap with x (nx values), y (ny values) and stable, a bool array of "
             "shape (ny, nx): stable[j, i] is the design with x[i] and y[j]. x[i] = low + i * width / nx "
             "(low = value - width / 2 included, the upper end left out), row 0 at the low end of y.")
        .def("solve", [](const PythonSetup& s, py::dict vary, py::dict targets, py::object constraints,
                         py::object move, quonargs::Int seed) { return solve(s, vary, targets, constraints, move, seed); },
             py::arg("vary"), py::arg("targets"), py::arg("constraints") = py::none(),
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
            // The values are gathered in one batch, so that one undo takes them back together.
            // Keys are resolved and numbers converted while the batch is built; a bad one raises
            // before the design changes.
            DesignCommand::Batch batch{"Apply Solution", {}};
            for (const auto& item : py::reinterpret_borrow<py::dict>(solution["values"])) {
                const std::string key = py::str(item.first).cast<std::string>();
                const ParameterRef ref = s.resolve(key);
                batch.commands.push_back(DesignCommand::SetParameter{ref.element, ref.parameter, number(item.second, key)});
            }
            s.apply(batch);
        }, py::arg("solution"), "Sets a solution's values, one step that undo() takes back.")
        .def("sweep", [](const PythonSetup& s, const std::string& parameter,
                         py::array_t<double, py::array::c_style | py::array::forcecast> values,
                         quonargs::OptionalInt threads, bool zones) { return sweep(s, parameter, values, threads, zones); },
             py::arg("parameter"), py::arg("values"), py::arg("threads") = py::none(),
             py::arg("zones") = false,
             "One parameter ('ELEMENT:PARAM') over many values: dict of NumPy arrays value, half_trace_x, "
             "half_trace_y, stable_x, stable_y, w_x_mm, w_y_mm; with zones=True also zones, the stable zones of each plane "
             "{'x': [{'from', 'to', 'width', 'w_min_mm'}, ...], 'y': [...]}.")
        .def("misalignment", [](const PythonSetup& s, quonargs::TiltDict tilts, const std::string& plane) {
            return misalignment(s, tilts, plane).cast<py::dict>();
        }, py::arg("tilts") = py::none(), py::arg("plane") = "x",
             "The optical axis of a cavity with tilted mirrors (tilts: {mirror: microradians}): dict "
             "{'plane', 'elements': [{'index', 'name', 'offset_um', 'angle_urad'}, ...]}.")
        .def("save", [](const PythonSetup& s, const std::string& path) {
            // A failed save is a plain OSError and not a SetupError, which is kept for reading.
            std::string reason;
            if (!SetupFile::save(s.setup, path, &reason))
                raise(PyExc_OSError, path + ": " + reason);
        }, py::arg("path"), "Writes the setup file; an existing file is replaced only by a complete one.")
        .def("to_json", [](const PythonSetup& s) { return SetupFile::write(s.setup); },
             "The setup file text.")
        .def("undo", [](PythonSetup& s) {
            // setup is a copy of the document's design and has to be refreshed here, as undo does
            // not pass through apply.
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
                            // The state is one str, the setup file's text, so a pickle holds what
                            // a saved file holds and no undo history. A state of another form is
                            // refused before it is parsed.
                            if (state.size() != 1 || !py::isinstance<py::str>(state[0]))
                                throw std::runtime_error("not the state of a quon.Setup");
                            const SetupFile::ReadResult read = SetupFile::parse(state[0].cast<std::string>(), "<pickle>");
                            if (!read)
                                raise(setupError, read.message);
                            return std::make_shared<PythonSetup>(*read.setup);
                        }))
        .def("__copy__", [](const PythonSetup& s) { return std::make_shared<PythonSetup>(s.setup); },
             "A new design with the same content (and an empty undo history).")
        .def("__deepcopy__", [](const PythonSetup& s, quonargs::AnyValue) { return std::make_shared<PythonSetup>(s.setup); },
             py::arg("memo"))
        .def("__eq__", [](const PythonSetup& s, quonargs::AnyValue otherValue) -> py::object {
            const py::handle other = otherValue;
            // NotImplemented, and not False, lets Python try the other operand's comparison before
            // it falls back to identity.
            if (!py::isinstance<PythonSetup>(other))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(s.setup == other.cast<const PythonSetup&>().setup);
        }, py::is_operator())
        .def_static("from_json", [](const std::string& text) {
            return readSetup(SetupFile::parse(text, "<text>"));
        }, py::arg("text"), "A setup from setup file text; quon.SetupError when it cannot be read.")
        .def_static("load", [](const std::string& path) { return readSetup(SetupFile::read(path), path); },
                    py::arg("path"), "Reads a setup file, as quon.load(path).");

    m.def("load", [](const std::string& path) { return readSetup(SetupFile::read(path), path); }, py::arg("path"),
          "Reads a setup file (path: str). A file that does not exist raises quon.SetupFileNotFoundError "
          "(a FileNotFoundError); one the system cannot open or read raises quon.SetupError with errno "
          "set; one whose content is not a setup raises quon.SetupError with the reader's message. "
          "quon.SetupError is an OSError.");
    // The binding fixes names, defaults and shown types and leaves the checking to match().
    // regions has no default although lenses in front of it has one, so a caller who leaves out
    // lenses passes regions by name.
    m.def("match", [](quonargs::AnyValue source, quonargs::AnyValue target, py::object lenses, py::object regions,
                      py::object count, quonargs::Float minSpacing, py::object wavelength, quonargs::Float minOverlap,
                      py::object progress) {
              return match(source, target, lenses, regions, count, minSpacing, wavelength, minOverlap, progress);
          }, py::arg("source"), py::arg("target"), py::arg("lenses") = py::none(),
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
    // tolerance() in the Python part calls this and the summary below, here or on a worker; the
    // bytes this one returns are the parts the other one joins.
    m.def("_tolerance_partial", &tolerancePartial, py::arg("setup"), py::arg("spread"), py::arg("targets"),
          py::arg("seed"), py::arg("first"), py::arg("count"), py::arg("threads") = py::none(),
          "Samples first .. first + count - 1 of a tolerance run as bytes that join exactly (see tolerance).");
    m.def("_tolerance_summary", &toleranceSummary, py::arg("setup"), py::arg("spread"), py::arg("targets"),
          py::arg("seed"), py::arg("parts"), "The result of a tolerance run from the bytes of its ranges.");
    addPlotBindings(m);
    // Run with the module's own dictionary as globals, so the classes and functions defined there
    // become attributes of quon, and their calls to _tolerance_partial and _tolerance_summary find
    // the functions bound above.
    py::exec(kPythonPart, m.attr("__dict__"));
}
