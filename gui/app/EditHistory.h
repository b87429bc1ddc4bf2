// Undo and redo in the window: one step per user action, the Edit menu's
// Undo and Redo items naming the step, and a step taken back by showing the
// design before it.
//
// The steps are a DesignDocument's. An action handler marks its action with
// a Step for its whole run: the step begins by closing any typing still
// open, so that typing and action stay two steps, and ends by applying to
// the document the commands between its design and the one the action left.
// Typing into the wavelength, initial-beam or range fields is one step per
// field, each keystroke applied to the document's open typing step, ended by
// leaving the field, by a pause of a second, or by the next action. The
// Undo and Redo items observe the document.
//
// Works on the design the window shows (snapshot, apply), the element list
// and table, the wavelength and initial-beam fields, the diagram's choices
// and ranges, its map, and the Edit menu's Undo and Redo items. Whoever
// keeps the unsaved state observes the designs it records.
#ifndef QUON_GUI_APP_EDITHISTORY_H
#define QUON_GUI_APP_EDITHISTORY_H

#include <wx/wx.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>

#include <functional>
#include <string>

#include "lib/design/designdocument.h"
#include "lib/design/history.h"

struct WindowParts;
class CavityView;
class ElementEditor;
class StabilityView;
class WindowDesign;

class EditHistory {
public:
    // Quiet time after the last keystroke that ends a typing step.
    static constexpr int typingPauseMs = 1000;

    EditHistory(WindowParts& parts, WindowDesign& design, CavityView& cavity,
                StabilityView& stability, ElementEditor& editor);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Once the controls and the menu exist: the items that name the steps.
    void connect(wxMenuItem* undoItem, wxMenuItem* redoItem);
    // Called with the design of every change the history records, as it
    // is recorded (typing included), so that the unsaved state follows.
    void observeChanges(std::function<void(const Setup&)> observer) { changed = std::move(observer); }
    // The window is going: nothing is recorded from now on, since the
    // controls a snapshot reads are being destroyed.
    void close();

    // A new history whose only state is the design shown now; `saved`
    // when that design is the one in the document's file.
    void start(bool saved);
    // The design shown now has just been written to the document's file.
    void markSaved();

    class Step {
    public:
        Step(EditHistory& history, std::string label);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        EditHistory& h;
        std::string label;
    };

    // "Edit f of Fold": the step of a Value cell of the element in the table.
    std::string valueEditLabel(int row) const;
    // A text or range control has changed; typing in an input field opens or
    // continues its step. Writes of the program into other fields and
    // changes made while an action runs are no typing.
    void typed(wxObject* source);

    void undo();
    void redo();
    // Shows `design` without making it a step (the solver's solutions as
    // the user looks through them); the next step or undo starts from the
    // design before the preview.
    void preview(const Setup& design);

    bool typingOpen() const { return document.typingOpen(); }
    // The design step by step, as the core keeps it: every step of the
    // window is a command applied to it.
    const DesignDocument& steps() const { return document; }
    // An action is running whose step, as it ends, records the design and
    // notes the change to the document.
    bool recordsAtEnd() const { return !closed && !restoring && actions > 0; }

private:
    WindowParts& w;
    WindowDesign& design;
    CavityView& cavity;
    StabilityView& stability;
    ElementEditor& editor;
    wxMenuItem* undoItem = nullptr;
    wxMenuItem* redoItem = nullptr;
    std::function<void(const Setup&)> changed;
    DesignDocument document;
    DesignDocument::Subscription menuFollows;
    wxTimer typingTimer;
    int actions = 0;  // Steps running, nested ones included
    bool restoring = false;
    bool closed = false;

    History::Entry capture() const;
    // Makes the step from the document's design to `after`, as the
    // commands that turn the one into the other.
    void commit(const History::Entry& after, const std::string& label, int typingField);
    void record(const std::string& label);
    void commitTyping();
    void show(History::Entry entry);
    std::string typingLabel(wxObject* source) const;
    void updateMenu();
    void noteChange(const Setup& setup) const;
    bool idle() const { return !closed && !restoring && actions == 0; }

    void onTypingPause(wxTimerEvent& event);
    void onLeaveField(wxFocusEvent& event);
    void onRange(wxSpinDoubleEvent& event);
};

#endif  // QUON_GUI_APP_EDITHISTORY_H
