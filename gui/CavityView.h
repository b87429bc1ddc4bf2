// The cavity settings and results: the configuration radio box, the
// wavelength and initial-beam fields, and the system-matrix fields.
//
// The initial-beam fields are an input for an open path and show the eigen
// beam of a stable cavity otherwise.
#ifndef QUON_GUI_CAVITYVIEW_H
#define QUON_GUI_CAVITYVIEW_H

#include <optional>

#include "lib/beampath.h"
#include "lib/q.h"

class BeamAnalysis;
class MainWindow;

class CavityView {
public:
    explicit CavityView(MainWindow& window);

    // The configuration the radio box selects; none for no selection.
    std::optional<BeamPath::configuration> selectedConfiguration() const;
    // Makes the controls fit the configuration: the initial beam is typed
    // only for an open path, and a stability diagram needs a cavity.
    void adaptTo(BeamPath::configuration configuration);

    // The wavelength field in mm, when its whole text is a number.
    std::optional<double> wavelength() const;
    // The initial beam typed for an open path, read R before w, x before
    // y; none as soon as one field is not wholly a number. The beam
    // parameters take the default wavelength in force.
    bool initialBeam(Q& qx, Q& qy) const;

    // Writes the results of an evaluation: the eigen beam of a cavity that
    // is stable in both planes (x fields first, each write re-enters the
    // chain), then the eight matrix coefficients.
    void showResults(const BeamAnalysis& analysis);

private:
    MainWindow& w;
};

#endif  // QUON_GUI_CAVITYVIEW_H
