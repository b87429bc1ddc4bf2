// Tools > "Solve ...": a window beside the main window where the designer
// states what may vary and which beam they want, runs the solver
// (lib/solver) and looks through its solutions. The design on screen
// follows the solution selected in the list; "Apply" keeps it as one undo
// step, "Apply Solution"; closing the window without applying shows the
// design as it was. A preview that something else has replaced since (an
// edit in the main window, another design opened) is left alone: the
// solution is then applied to the design as it is.
//
// The window knows the main window only through the three calls it is
// given, so it can be driven by any front end of the design.
#ifndef QUON_GUI_DIALOGS_SOLVEWINDOW_H
#define QUON_GUI_DIALOGS_SOLVEWINDOW_H

#include <wx/wx.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/setup.h"
#include "lib/solver/solveproblem.h"
#include "lib/solver/solver.h"

class SolveWindow : public wxFrame {
public:
    struct Calls {
        std::function<Setup()> design;                 // the design on screen
        std::function<void(const Setup&)> preview;     // show it, no undo step
        std::function<void(const Setup&)> apply;       // keep it, one undo step
    };

    // Brings up the window of `owner` (the one in `window`, or a new one).
    static void open(wxWindow* owner, wxWeakRef<SolveWindow>& window, Calls calls);

    SolveWindow(wxWindow* owner, Calls calls);
    ~SolveWindow() override;

    // The controls, for the window's tests.
    wxChoice* variableElement;
    wxChoice* variableParameter;
    wxTextCtrl* variableLow;
    wxTextCtrl* variableHigh;
    wxListBox* variables;
    wxChoice* targetElement;
    wxChoice* targetQuantity;
    wxTextCtrl* targetValue;
    wxTextCtrl* targetTolerance;
    wxListBox* targets;
    wxTextCtrl* margin;
    wxTextCtrl* seed;
    wxListCtrl* solutions;
    wxTextCtrl* details;
    wxStaticText* status;

    static constexpr int addVariableId = 1001;
    static constexpr int tieVariableId = 1002;
    static constexpr int removeVariableId = 1003;
    static constexpr int addTargetId = 1004;
    static constexpr int removeTargetId = 1005;
    static constexpr int solveId = 1006;
    static constexpr int applyId = 1007;

    // The texts of the problem as the list shows them, in quon-cli's syntax.
    std::vector<std::string> variableTexts() const { return variableLines; }
    std::vector<std::string> targetTexts() const { return targetLines; }
    const std::optional<Solver::Result>& result() const { return found; }

private:
    Calls calls;
    // The design the solutions are shown on, as the main window gave it.
    Setup original;
    // The design on screen right after the last preview: while the main
    // window still shows it, the preview is ours to take back; once anything
    // else changed the design (an edit, New, Open) it is not.
    std::optional<Setup> shown;
    std::vector<std::string> variableLines;
    std::vector<std::string> targetLines;
    std::optional<Solver::Result> found;

    void fillElements();
    void elementChosen(wxCommandEvent& event);
    void addVariable(wxCommandEvent& event);
    void tieVariable(wxCommandEvent& event);
    void removeVariable(wxCommandEvent& event);
    void addTarget(wxCommandEvent& event);
    void removeTarget(wxCommandEvent& event);
    void solve(wxCommandEvent& event);
    void apply(wxCommandEvent& event);
    void solutionSelected(wxListEvent& event);
    void closing(wxCloseEvent& event);

    // The problem from the lists; none, with the reason shown, when a line
    // no longer fits the design.
    std::optional<SolveProblem> problem(const Setup& design);
    std::optional<Setup> designOf(std::size_t solution, const Setup& base) const;
    bool previewOnScreen() const;
    // Takes a preview that is still on screen back to 'original'.
    void endPreview();
    void showStatus(const wxString& text);
};

#endif  // QUON_GUI_DIALOGS_SOLVEWINDOW_H
