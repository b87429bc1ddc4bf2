// The window's non-modal tools: Beam at Elements, Misalignment and Parameter
// Plot (View), Solve and Mode Matching (Tools). Each opens once and a second
// request brings it to the front. Beam at Elements follows every evaluation
// itself; after every evaluation the misalignment and parameter plot take
// the new design from here, and mode matching its element names. Solve
// reads the design when asked.
#ifndef QUON_GUI_APP_TOOLWINDOWS_H
#define QUON_GUI_APP_TOOLWINDOWS_H

#include <wx/wx.h>
#include <wx/weakref.h>

#include "gui/dialogs/BeamTableWindow.h"
#include "gui/dialogs/MatchWindow.h"
#include "gui/dialogs/MisalignmentWindow.h"
#include "gui/dialogs/ParameterPlotWindow.h"
#include "gui/dialogs/SolveWindow.h"
#include "lib/analysis/evaluation.h"

class EditHistory;
class ElementEditor;
class MenuCommands;
class SetupDocument;
struct WindowParts;

class ToolWindows {
public:
    ToolWindows(WindowParts& parts, SetupDocument& document, EditHistory& history,
                ElementEditor& editor, MenuCommands& commands);
    ToolWindows(const ToolWindows&) = delete;
    ToolWindows& operator=(const ToolWindows&) = delete;

    // From now on the open windows follow every evaluation; called once
    // the window's own observers have subscribed, so that they are told
    // first.
    void follow();

    void beamAtElements();
    void solve();
    void modeMatching();
    void misalignment();
    void parameterPlot();

    // The windows while they are open, null otherwise.
    const wxWeakRef<BeamTableWindow>& beamTable() const { return beamTableWindow; }
    const wxWeakRef<SolveWindow>& solver() const { return solveWindow; }
    const wxWeakRef<MatchWindow>& matcher() const { return matchWindow; }
    const wxWeakRef<MisalignmentWindow>& misalignmentTable() const { return misalignmentWindow; }
    const wxWeakRef<ParameterPlotWindow>& parameterPlotter() const { return parameterPlotWindow; }

private:
    WindowParts& w;
    SetupDocument& document;
    EditHistory& history;
    ElementEditor& editor;
    MenuCommands& commands;
    wxWeakRef<BeamTableWindow> beamTableWindow;
    wxWeakRef<SolveWindow> solveWindow;
    wxWeakRef<MisalignmentWindow> misalignmentWindow;
    wxWeakRef<ParameterPlotWindow> parameterPlotWindow;
    wxWeakRef<MatchWindow> matchWindow;
    Evaluation::Subscription designFollowed;
};

#endif  // QUON_GUI_APP_TOOLWINDOWS_H
