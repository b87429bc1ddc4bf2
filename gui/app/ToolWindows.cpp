/*
 * Opens the tool windows and supplies them with designs. Each is held by a weak reference that
 * becomes null when its window is destroyed, so a null test before use is enough. Solve and Mode
 * Matching fetch the design through callbacks, while Misalignment and Parameter Plot are handed
 * one on opening and again after evaluations once follow() has been called.
 */
#include "gui/app/ToolWindows.h"

#include "gui/app/EditHistory.h"
#include "gui/app/MenuCommands.h"
#include "gui/app/SetupDocument.h"
#include "gui/app/WindowParts.h"
#include "gui/views/ElementEditor.h"
#include "lib/design/setup.h"

#include <utility>

ToolWindows::ToolWindows(WindowParts& parts, SetupDocument& document, EditHistory& history,
                         ElementEditor& editor, MenuCommands& commands)
    : w(parts), document(document), history(history), editor(editor), commands(commands)
{
}

void ToolWindows::follow()
{
    // The tools follow the design rather than its results.
    designFollowed = w.evaluation.subscribe([this](const Evaluation& e) {
        if (misalignmentWindow)
            misalignmentWindow->follow(Setup::fromPath(*e.path()));
        if (parameterPlotWindow)
            parameterPlotWindow->follow(document.snapshot());
        if (matchWindow)
            matchWindow->fillElements();
    });
}

void ToolWindows::beamAtElements()
{
    BeamTableWindow::open(&w.frame, beamTableWindow, w.evaluation, [this] { editor.commitCellEdit(); });
}

void ToolWindows::solve()
{
    SolveWindow::Calls calls;
    calls.design = [this] { return document.snapshot(); };
    calls.preview = [this](const Setup& design) { history.preview(design); };
    calls.apply = [this](const Setup& design) {
        // The step lives to the end of the callback, so everything apply() changes falls within
        // one named action.
        const EditHistory::Step step(history, "Apply Solution");
        document.apply(design, nullptr);
    };
    SolveWindow::open(&w.frame, solveWindow, std::move(calls));
}

void ToolWindows::modeMatching()
{
    MatchWindow::Calls calls;
    calls.design = [this] { return document.snapshot(); };
    calls.openAs = [this](const Setup& design) {
        wxString message;
        // Declining to discard ends the test before anything is shown, with no message; the error
        // box appears only when showAsNew() fails.
        if (commands.confirmDiscard() && !document.showAsNew(design, &message))
            wxMessageBox(message, "Mode Matching", wxOK | wxICON_ERROR, &w.frame);
    };
    MatchWindow::open(&w.frame, matchWindow, std::move(calls));
}

void ToolWindows::misalignment()
{
    if (w.Path)
        MisalignmentWindow::open(&w.frame, misalignmentWindow, Setup::fromPath(*w.Path));
}

void ToolWindows::parameterPlot()
{
    // Needs no test for a path, unlike misalignment(): the snapshot falls back to an empty design.
    ParameterPlotWindow::open(&w.frame, parameterPlotWindow, document.snapshot());
}
