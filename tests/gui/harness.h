// Harness for the GUI test programs.
//
// Every tests/gui/*_test.cpp is built into its own executable together with
// all other .cpp files of this directory. The harness provides main():
// test files must NOT define main() and must not link gtest_main. main()
// starts a real toolkit application on the X display named by DISPLAY (the
// test scripts give CI a private virtual one with xvfb-run), makes an event
// loop active so that the helpers below can wait for events, runs all tests
// and shuts the toolkit down.
//
// Safety nets that keep a broken test from hanging the run:
// - a toolkit assertion becomes a test failure instead of a dialog;
// - a modal dialog that no wxTEST_DIALOG() expects (from <wx/testing.h>) is
//   answered with wxID_CANCEL at once and reported as a failure;
// - log messages go to standard error, never to a message box.
// Expected dialogs are answered with wxTEST_DIALOG(code, wxExpectModal<...>,
// ...) as usual; its expectations take precedence over the guard.
//
// Reusable pieces besides this file: CountingMainWindow
// (countingmainwindow.h: the real window with its controls public and every
// handler counted) and MainWindowFixture (mainwindowfixture.h: a fresh,
// shown window per test, destroyed afterwards).
//
// Waiting: tests never sleep for a fixed time. They wait for a condition with
// waitFor(), which runs the event loop until the condition holds or the
// timeout passes.
#ifndef QUON_TESTS_GUI_HARNESS_H
#define QUON_TESTS_GUI_HARNESS_H

#include <wx/wx.h>

#include <functional>

namespace guitest {

// Runs the event loop (native events, posted events, idle processing) until
// `condition` holds or `timeoutMs` has passed; returns the final value of
// `condition`. Checks once before waiting, so a true condition costs nothing.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// Handles whatever is pending right now without waiting for more.
void processPending();

// Raises a command event of `type` as `control` would: with the control's
// identifier and the control as its object, processed by the control's own
// handler chain and then passed up through its parents like a native event.
// Returns whether some handler processed it.
bool sendCommand(wxWindow* control, wxEventType type, int intValue = 0,
                 const wxString& text = wxEmptyString);

// Chooses the menu item `id` of `frame`'s menu bar as a click on it would.
// Returns false (and the test should fail) when there is no such item.
bool chooseMenuItem(wxFrame* frame, int id);

// Shows a top-level window and waits until it is on screen with its size
// applied. Returns false on timeout.
bool showAndWait(wxTopLevelWindow* window, int timeoutMs = 5000);

// Resizes a top-level window and waits until the new size (as far as the
// window accepts it) has reached its sizer layout.
bool resizeAndWait(wxTopLevelWindow* window, const wxSize& size, int timeoutMs = 5000);

// Destroys a window that is still alive and waits until it is gone.
void destroyAndWait(wxWindow* window, int timeoutMs = 5000);

}  // namespace guitest

#endif  // QUON_TESTS_GUI_HARNESS_H
