// View > Parameter Plot ...: a window beside the main window that plots one
// quantity of the design against one of its parameters over a range: the
// beam radius entering an element, the half trace with the stable zones
// shaded, or the round-trip Gouy phase, each for both planes. The curves
// come from one batched Sweep, follow every change of the design while the
// window is open, carry a readout under the cursor, and can be copied as a
// picture or saved as an image (PNG, SVG) or as data (tab-separated).
#ifndef QUON_GUI_DIALOGS_PARAMETERPLOTWINDOW_H
#define QUON_GUI_DIALOGS_PARAMETERPLOTWINDOW_H

#include <wx/wx.h>
#include <wx/spinctrl.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "lib/render/ParameterPlotComposer.h"
#include "lib/render/PlotScene.h"
#include "lib/design/parameterref.h"
#include "lib/design/setup.h"
#include "lib/analysis/sweep.h"

class ParameterPlotWindow : public wxFrame {
public:
    // Brings up the window of `owner` (the one in `window`, or a new one
    // kept there) showing `design`.
    static void open(wxWindow* owner, wxWeakRef<ParameterPlotWindow>& window, const Setup& design);

    ParameterPlotWindow(wxWindow* owner, const Setup& design);

    // Plots `design`; nothing is computed again when it is the design shown.
    void follow(const Setup& design);

    // What is shown: the sweep, the picture and the readout line.
    const Sweep::Result& result() const { return sweep; }
    const PlotScene& scene() const { return picture; }
    const ParameterPlotComposer::Axes& axes() const { return where; }
    wxString readout() const;
    // What the picture shows: the quantity, the parameter, the element.
    const ParameterPlotComposer::Input& plotInput() const { return input; }
    // The curves as "Save Data ..." writes them.
    std::string data() const { return ParameterPlotComposer::tsv(input, sweep); }

    // The picture `scale` times (1 or 2) the panel's size.
    wxBitmap bitmap(int scale) const;
    // An SVG drawing when the name ends in ".svg", else a PNG image; false,
    // with the reason, when the file was not replaced.
    bool saveImage(const wxString& file, int scale, wxString& reason) const;
    bool saveData(const wxString& file, wxString& reason) const;

    static constexpr int parameterId = wxID_HIGHEST + 81;
    static constexpr int fromId = wxID_HIGHEST + 82;
    static constexpr int toId = wxID_HIGHEST + 83;
    static constexpr int pointsId = wxID_HIGHEST + 84;
    static constexpr int quantityId = wxID_HIGHEST + 85;
    static constexpr int elementId = wxID_HIGHEST + 86;
    static constexpr int copyId = wxID_COPY;
    static constexpr int saveImageId = wxID_HIGHEST + 87;
    static constexpr int saveDataId = wxID_HIGHEST + 88;
    static constexpr int plotId = wxID_HIGHEST + 89;

    static constexpr int defaultPoints = 2000;

private:
    wxPanel* panel;
    wxChoice* parameter;
    wxTextCtrl* from;
    wxTextCtrl* to;
    wxSpinCtrl* points;
    wxChoice* quantity;
    wxChoice* element;
    wxPanel* plot;
    wxStaticText* readoutLine;

    Setup design;
    std::vector<ParameterRef> parameters;  // in the order of the choice
    Sweep::Result sweep;
    ParameterPlotComposer::Input input;
    ParameterPlotComposer::Axes where;
    PlotScene picture{1, 1};

    void fillChoices();
    // Picks a range around the chosen parameter's value.
    void offerRange();
    void recompute();
    void compose();

    void parameterChosen(wxCommandEvent& event);
    void optionChanged(wxCommandEvent& event);
    void paint(wxPaintEvent& event);
    void resized(wxSizeEvent& event);
    void hover(wxMouseEvent& event);
    void left(wxMouseEvent& event);
    void copy(wxCommandEvent& event);
    void saveImageAs(wxCommandEvent& event);
    void saveDataAs(wxCommandEvent& event);
};

#endif  // QUON_GUI_DIALOGS_PARAMETERPLOTWINDOW_H
