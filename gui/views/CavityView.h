// The cavity settings and results: the configuration radio box, the
// wavelength and initial-beam fields, and the system-matrix fields.
//
// The initial-beam fields are an input for an open path and show the eigen
// beam of a stable cavity otherwise.
#ifndef QUON_GUI_VIEWS_CAVITYVIEW_H
#define QUON_GUI_VIEWS_CAVITYVIEW_H

#include <wx/wx.h>

#include <optional>
#include <vector>

#include "lib/analysis/evaluation.h"
#include "lib/optics/beampath.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"

struct WindowParts;

class CavityView {
public:
    explicit CavityView(WindowParts& window);
    // From now on every evaluation of the window shows its results here:
    // the path's (showResults) when the path changed, its beam always.
    void observe();
    // Makes the cavity's controls (the radio box inside the window's
    // panel_2) and puts them into the window's editing column.
    void create(wxSizer* column);

    // The configuration the radio box selects; none for no selection.
    std::optional<BeamPath::configuration> selectedConfiguration() const;
    // Makes the controls fit the configuration: the initial beam is typed
    // only for an open path, and a stability diagram needs a cavity.
    void adaptTo(BeamPath::configuration configuration);
    // The configuration the user chose goes to the path and the controls,
    // and the path's results follow; false, with nothing changed, for no
    // choice.
    bool configurationChosen();

    // The wavelength field in mm, when its whole text is a positive finite
    // number.
    std::optional<double> wavelength() const;
    // The initial beam typed for an open path, read R before w, x before
    // y; none as soon as one field is not wholly a number, or an M^2 field
    // is neither empty (1) nor a number of at least 1. The beam parameters
    // take the wavelength field's value (0 when it is invalid, as the
    // evaluation chain takes it) and are the embedded Gaussians
    // of the typed real radii; m2x and m2y (when given) get the M^2 values.
    bool initialBeam(Q& qx, Q& qy, double* m2x = nullptr, double* m2y = nullptr) const;

    // Writes the results of an evaluation: the eigen beam of a cavity that
    // is stable in both planes, then the eight matrix coefficients; no write
    // raises an event.
    void showResults(const BeamAnalysis& analysis);
    // Shows the beam of a cavity at the analysis's wavelength: a plane without an eigen beam (unstable, on the
    // edge of stability, or no valid wavelength) shows empty fields rather
    // than an old beam or a sentinel.
    void showBeam(const BeamAnalysis& analysis);

    // Selects the configuration in the radio box and fits the controls to it.
    void showConfiguration(BeamPath::configuration configuration);
    // The initial beam typed for an open path, whether the fields show it
    // now or keep it aside for the open path; none unless all four are
    // numbers and both M^2 fields are empty or at least 1.
    std::optional<Setup::InitialBeam> typedInitialBeam() const;
    // Puts an initial beam where typing it would: into the fields of an open
    // path, aside for a cavity. None empties them.
    void showTypedInitialBeam(const std::optional<Setup::InitialBeam>& beam);
    // The six initial-beam texts as typed (w x, R x, w y, R y, M^2 x,
    // M^2 y), shown or kept aside, numbers or not; empty texts when none
    // are kept.
    std::vector<wxString> typedBeamTexts() const;
    // Puts back texts that typedBeamTexts gave; six empty texts keep none.
    void showTypedBeamTexts(const std::vector<wxString>& texts);

private:
    WindowParts& w;
    Evaluation::Subscription evaluated;
    // The initial beam typed for an open path, kept while a cavity shows
    // its own beam in the same fields, and given back on return.
    std::optional<std::vector<wxString>> typedBeam;
    bool showingOpen = false;

    std::vector<wxTextCtrl*> beamFields() const;
    // beamFields and the two M^2 fields: what an open path's user types.
    std::vector<wxTextCtrl*> typedFields() const;
    std::vector<wxTextCtrl*> resultFields() const;
    // Every result field's full text as its tooltip, however narrow it is.
    void refreshTooltips();
};

#endif  // QUON_GUI_VIEWS_CAVITYVIEW_H
