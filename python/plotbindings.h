// Setup.plot and Setup.plot_svg: the figures for print of the module's
// designs, made by the same core calls as quon-cli's plot.
#ifndef QUON_PYTHON_PLOTBINDINGS_H
#define QUON_PYTHON_PLOTBINDINGS_H

#include <pybind11/pybind11.h>

// Adds the methods to the module's Setup class, which must exist.
void addPlotBindings(pybind11::module_& m);

#endif  // QUON_PYTHON_PLOTBINDINGS_H
