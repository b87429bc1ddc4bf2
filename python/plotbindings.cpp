/*
 * Draws figures of a design from Python keyword arguments, into a file or as SVG text. Both
 * methods take the same route: requestOf checks the arguments and builds a PlotFigure::Request,
 * figureOf makes the Figure from a copy of the design, and FigureWriter turns it into its output
 * format. The checks touch Python objects and so run with the interpreter's lock held; making the
 * figure and writing the file run without it. addPlotBindings needs the module's Setup class to be
 * registered already.
 */
#include "python/plotbindings.h"

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "lib/render/figurewriter.h"
#include "lib/render/pagesize.h"
#include "lib/render/plotfigure.h"
#include "python/pythonsetup.h"

namespace py = pybind11;

namespace {

// pybind11's cast_error does not say which argument was meant; this one names it and is a
// TypeError in Python.
double numberOf(py::handle value, const char* name)
{
    try {
        return py::cast<double>(value);
    } catch (const py::cast_error&) {
        throw py::type_error(std::string(name) + " must be a number");
    }
}

// The request of the keyword arguments, checked as quon-cli checks its
// options; ValueError with the same sentences.
PlotFigure::Request requestOf(const std::string& what, py::handle widthPx, py::handle heightPx, py::handle widthMm,
                              py::handle heightMm, bool diameter, py::handle param, py::handle range, int steps,
                              const std::string& quantity, py::handle at)
{
    PlotFigure::Request r;
    const std::optional<PlotFigure::What> w = PlotFigure::whatOf(what);
    if (!w)
        throw py::value_error("what must be 'beam', 'diagram' or 'parameter', not '" + what + "'");
    r.what = *w;
    const std::optional<ParameterFigure::Quantity> q = PlotFigure::quantityOf(quantity);
    if (!q)
        throw py::value_error("quantity must be 'radius', 'halftrace' or 'gouy', not '" + quantity + "'");
    r.quantity = *q;
    r.diameter = diameter;
    r.steps = steps;
    // One given side is enough to choose the unit, so that width_px without height_px is reported
    // as incomplete below and not ignored.
    const bool px = !widthPx.is_none() || !heightPx.is_none();
    const bool mm = !widthMm.is_none() || !heightMm.is_none();
    if (px && mm)
        throw py::value_error("give the size in pixels or in millimetres, not both");
    if ((px && (widthPx.is_none() || heightPx.is_none())) || (mm && (widthMm.is_none() || heightMm.is_none())))
        throw py::value_error("give both the width and the height");
    std::string why;
    // With no size at all r.page keeps the default of PlotFigure::Request.
    if (px || mm) {
        const std::optional<PageSize> page =
            px ? PageSize::pixels(numberOf(widthPx, "width_px"), numberOf(heightPx, "height_px"), &why)
               : PageSize::millimetres(numberOf(widthMm, "width_mm"), numberOf(heightMm, "height_mm"), &why);
        if (!page)
            throw py::value_error(why);
        r.page = *page;
    }
    // param and range are read for a parameter plot alone; for 'beam' and 'diagram' they are
    // passed over unread.
    if (r.what == PlotFigure::What::parameter) {
        if (param.is_none() || range.is_none())
            throw py::value_error("a parameter plot needs param='ELEMENT:PARAM' and range=(A, B)");
        r.parameter = py::cast<std::string>(param);
        const py::sequence ends = py::reinterpret_borrow<py::sequence>(range);
        // The borrow above checks nothing by itself; the type test stands first so that len is not
        // asked of an object without a length.
        if (!py::isinstance<py::sequence>(range) || py::len(ends) != 2)
            throw py::value_error("range must be two numbers (A, B)");
        r.from = numberOf(ends[0], "range");
        r.to = numberOf(ends[1], "range");
    }
    if (!at.is_none())
        r.at = py::cast<std::string>(at);
    return r;
}

Figure figureOf(const PythonSetup& self, const PlotFigure::Request& request)
{
    // The copy is taken while the lock is held; once it is released another Python thread may edit
    // self.setup.
    const Setup setup = self.setup;
    std::string why;
    std::optional<Figure> figure;
    {
        py::gil_scoped_release released;
        figure = PlotFigure::make(setup, request, &why);
    }
    if (!figure)
        throw py::value_error(why);
    return std::move(*figure);
}

// Shared by both bindings, so the order here must match the lambdas' parameters after path:
// pybind11 pairs names with parameters by position.
#define QUON_PLOT_ARGS                                                                                       \
    py::arg("what") = "beam", py::arg("width_px") = py::none(), py::arg("height_px") = py::none(),          \
        py::arg("width_mm") = py::none(), py::arg("height_mm") = py::none(), py::arg("diameter") = false,   \
        py::arg("param") = py::none(), py::arg("range") = py::none(), py::arg("steps") = 501,               \
        py::arg("quantity") = "radius", py::arg("at") = py::none()

}  // namespace

void addPlotBindings(py::module_& m)
{
    // The class is fetched back from the module because its py::class_ object is local to the
    // module's initialisation; the template arguments repeat those it was registered with, the
    // shared_ptr holder included.
    auto setup = py::reinterpret_borrow<py::class_<PythonSetup, std::shared_ptr<PythonSetup>>>(m.attr("Setup"));
    setup.def(
        "plot",
        [](const PythonSetup& self, const std::string& path, const std::string& what, py::handle widthPx,
           py::handle heightPx, py::handle widthMm, py::handle heightMm, bool diameter, py::handle param,
           py::handle range, int steps, const std::string& quantity, py::handle at) {
            // The ending is tested before the figure is made, so a mistyped path costs no
            // computation.
            if (!FigureWriter::formatOf(path))
                throw py::value_error("'" + path + "' does not end in .svg, .pdf or .png");
            const PlotFigure::Request r =
                requestOf(what, widthPx, heightPx, widthMm, heightMm, diameter, param, range, steps, quantity, at);
            const Figure figure = figureOf(self, r);
            std::string why;
            bool written = false;
            {
                py::gil_scoped_release released;
                written = FigureWriter::write(figure, path, r.page.pngScale, &why);
            }
            if (!written) {
                // The error indicator is set first; error_already_set takes the error up from
                // there.
                PyErr_SetString(PyExc_OSError, why.c_str());
                throw py::error_already_set();
            }
        },
        py::arg("path"), QUON_PLOT_ARGS,
        "Writes a figure for print to path (.svg, .pdf or .png, as quon-cli plot): what='beam' (the beam "
        "radius of both planes, diameter=True for 2w), 'diagram' (the design's stability diagram) or "
        "'parameter' (param='ELEMENT:PARAM' over range=(A, B) in steps values; quantity 'radius' at the "
        "element at, 'halftrace' or 'gouy'). Size width_px/height_px (default 640 x 400) or "
        "width_mm/height_mm (PNG at 300 dpi). ValueError for what cannot be drawn, OSError when the file "
        "cannot be written.");
    setup.def(
        "plot_svg",
        [](const PythonSetup& self, const std::string& what, py::handle widthPx, py::handle heightPx,
           py::handle widthMm, py::handle heightMm, bool diameter, py::handle param, py::handle range, int steps,
           const std::string& quantity, py::handle at) {
            const PlotFigure::Request r =
                requestOf(what, widthPx, heightPx, widthMm, heightMm, diameter, param, range, steps, quantity, at);
            const Figure figure = figureOf(self, r);
            std::string svg, why;
            // No file is involved, so a failure is a ValueError here where plot() raises OSError.
            if (!FigureWriter::render(figure, FigureWriter::Format::svg, 1.0, svg, &why))
                throw py::value_error(why);
            return svg;
        },
        QUON_PLOT_ARGS, "The figure of plot() as SVG text (a str), for a notebook or a page.");
}
