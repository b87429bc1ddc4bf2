// What the main window's views share: the frame, the controls (each view
// makes its own), the model behind them, the two evaluations a view asks for
// after it changed the design, and their results, which views observe. A
// view is given these parts and the views below it, never the window, so no
// view depends on MainWindow, and MainWindow is left with construction,
// layout and menu binding.
//
// Every pointer of the model except CurrentMatrix owns its object and is
// null when absent.
#ifndef QUON_GUI_APP_WINDOWPARTS_H
#define QUON_GUI_APP_WINDOWPARTS_H

#include <wx/wx.h>
#include <wx/grid.h>

#include <functional>
#include <vector>

#include "gui/app/ViewOptions.h"
#include "gui/views/SweepWidthCtrl.h"
#include "lib/analysis/evaluation.h"
#include "lib/design/preferences.h"

class BeamPath;
class MatrixGenerator;
class Propagation;
class Stability;

struct WindowParts {
    // One selectable axis of the stability diagram: a parameter of an
    // element of the beam path. (-1, -1) stands for no axis.
    struct stabilityAxis {
        int elementId;
        int parameterId;

        stabilityAxis() : elementId(-1), parameterId(-1) {}
        stabilityAxis(int element, int parameter) : elementId(element), parameterId(parameter) {}
        stabilityAxis(const stabilityAxis& other) = default;
        stabilityAxis& operator=(const stabilityAxis& other) = default;

        bool operator==(const stabilityAxis& other) const
        {
            return elementId == other.elementId && parameterId == other.parameterId;
        }
    };

    explicit WindowParts(wxFrame& window) : frame(window) {}
    // Deletes the model; the controls must be gone by then.
    ~WindowParts();
    // The model as a window starts: an empty cavity path with its sampler,
    // no element in the table, no map, no axes chosen, no pictures yet.
    void startModel();
    WindowParts(const WindowParts&) = delete;
    WindowParts& operator=(const WindowParts&) = delete;

    // The window itself: parent of dialogs, owner of the title.
    wxFrame& frame;

    // The evaluations, set by the window. pathChanged after a change of the
    // path (the matrices, stability and eigen beam are shown anew);
    // beamChanged after a change of a field the beam is drawn from.
    std::function<void()> pathChanged;
    std::function<void()> beamChanged;
    // What they form, once per change: the views that show results observe
    // it.
    Evaluation evaluation;

    ViewOptions viewOptions;
    Preferences settings;  // Edit > Preferences ..., remembered across runs

    // Model. The initialisers only keep a handler that might fire while the
    // controls are being created from seeing garbage; the window sets the
    // real start values once the controls exist.
    wxBitmap* StabilityDiagramBitmap = nullptr;
    wxBitmap* BeamPlotBitmap = nullptr;
    BeamPath* Path = nullptr;
    MatrixGenerator* CurrentMatrix = nullptr;  // element shown in the table; owned by Path
    Propagation* BeamPropagation = nullptr;
    Stability* StabilityDiagram = nullptr;
    bool writingElement = false;
    bool stablePath = false;
    bool degeneratePath = false;
    bool populatingStability = false;
    bool stabilityDiagramOutdated = false;
    std::vector<stabilityAxis> stabilityAxesX;
    std::vector<stabilityAxis> stabilityAxesY;
    stabilityAxis stabilityXChoice;
    stabilityAxis stabilityYChoice;

    // Controls, each made by the view it belongs to (create).
    wxMenuBar* frame_1_menubar = nullptr;
    wxStaticText* label_3 = nullptr;
    wxPanel* beamPlotPanel = nullptr;
    wxStaticText* label_4 = nullptr;
    wxListBox* elementList = nullptr;
    wxButton* AddButton = nullptr;
    wxButton* RemoveButton = nullptr;
    wxButton* UpButton = nullptr;
    wxButton* DownButton = nullptr;
    wxStaticText* label_5 = nullptr;
    wxGrid* elementDataTable = nullptr;
    wxStaticText* label_11 = nullptr;
    wxRadioBox* ConfigurationChoice = nullptr;
    wxPanel* panel_2 = nullptr;
    wxStaticText* label_8 = nullptr;
    wxTextCtrl* WavelengthText = nullptr;
    wxStaticText* label_17 = nullptr;
    wxStaticText* label_15 = nullptr;
    wxStaticText* label_16 = nullptr;
    wxStaticText* label_9 = nullptr;
    wxTextCtrl* InnitialWXText = nullptr;
    wxTextCtrl* InnitialWYText = nullptr;
    wxStaticText* label_10 = nullptr;
    wxTextCtrl* InnitialRXText = nullptr;
    wxTextCtrl* InnitialRYText = nullptr;
    wxStaticText* labelM2 = nullptr;
    // The beam quality of an open path's initial beam; 1 for a cavity.
    wxTextCtrl* InnitialM2XText = nullptr;
    wxTextCtrl* InnitialM2YText = nullptr;
    wxStaticText* label_2 = nullptr;
    wxTextCtrl* textSystemMatrixAX = nullptr;
    wxTextCtrl* textSystemMatrixBX = nullptr;
    wxTextCtrl* textSystemMatrixCX = nullptr;
    wxTextCtrl* textSystemMatrixDX = nullptr;
    wxTextCtrl* textSystemMatrixAY = nullptr;
    wxTextCtrl* textSystemMatrixBY = nullptr;
    wxTextCtrl* textSystemMatrixCY = nullptr;
    wxTextCtrl* textSystemMatrixDY = nullptr;
    wxStaticText* label_12 = nullptr;
    wxPanel* stabilityDiagramPanel = nullptr;
    wxStaticText* label_6 = nullptr;
    wxChoice* StabilityXChoice = nullptr;
    wxStaticText* label_13 = nullptr;
    SweepWidthCtrl* StabilityXRange = nullptr;
    wxStaticText* label_7 = nullptr;
    wxChoice* StabilityYChoice = nullptr;
    wxStaticText* label_14 = nullptr;
    SweepWidthCtrl* StabilityYRange = nullptr;
    wxButton* generateStabilityButton = nullptr;
};

#endif  // QUON_GUI_APP_WINDOWPARTS_H
