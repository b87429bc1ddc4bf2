// Context help: "What is this ..." puts the window into the toolkit's
// context-help mode and the control clicked next shows its help; every
// control has a help text, and the same text as its tooltip (the result
// fields keep their numbers as tooltips).
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowfixture.h"

#include "gui/app/ContextHelp.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/timer.h>
#include <wx/tipwin.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string text(const wxString& s)
{
    return std::string(s.utf8_str());
}

std::string nameOf(wxWindow* control)
{
    return text(control->GetClassInfo()->GetClassName() + wxString(" \"") + control->GetLabel()
                + "\"");
}

class ContextHelpTest : public MainWindowFixture {
protected:
    // The window's own controls: its children and those of its panels,
    // without the windows that open beside it.
    std::vector<wxWindow*> controls() const
    {
        std::vector<wxWindow*> found;
        for (wxWindow* child : window->GetChildren()) {
            if (child->IsTopLevel())
                continue;
            found.push_back(child);
            if (child == window->panel_2)
                for (wxWindow* inner : child->GetChildren())
                    found.push_back(inner);
        }
        return found;
    }

    std::set<wxWindow*> resultFields() const
    {
        return {window->InnitialWXText,     window->InnitialWYText,     window->InnitialRXText,
                window->InnitialRYText,     window->textSystemMatrixAX, window->textSystemMatrixBX,
                window->textSystemMatrixCX, window->textSystemMatrixDX, window->textSystemMatrixAY,
                window->textSystemMatrixBY, window->textSystemMatrixCY, window->textSystemMatrixDY};
    }

    // The pop-ups of earlier help would otherwise lie under the pointer.
    static void closeTips()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (wxTipWindow* tip = dynamic_cast<wxTipWindow*>(top))
                tip->Close();
        guitest::processPending();
    }
};

}  // namespace

TEST_F(ContextHelpTest, EveryControlHasHelpAndTheSameTextAsItsTooltip)
{
    const std::set<wxWindow*> results = resultFields();
    const std::vector<wxWindow*> all = controls();
    ASSERT_GT(all.size(), 40u);
    for (wxWindow* control : all) {
        const wxString help = control->GetHelpText();
        SCOPED_TRACE(nameOf(control));
        EXPECT_FALSE(help.empty()) << "no help text";
        // The plots' tooltip covered their hover readout: they have none.
        if (control == window->beamPlotPanel || control == window->stabilityDiagramPanel) {
            EXPECT_EQ(text(control->GetToolTipText()), "");
        } else if (!results.count(control)) {
            EXPECT_EQ(text(control->GetToolTipText()), text(help));
        }
    }
}

TEST_F(ContextHelpTest, RangeControlsSayTheyHoldTheFullWidthInTheParametersUnit)
{
    for (wxWindow* range : {static_cast<wxWindow*>(window->StabilityXRange),
                            static_cast<wxWindow*>(window->StabilityYRange)}) {
        EXPECT_NE(range->GetHelpText().Find("full width of the sweep"), wxNOT_FOUND);
        EXPECT_NE(range->GetHelpText().Find("parameter's own unit"), wxNOT_FOUND);
    }
    // No axis chosen yet: no unit to name.
    EXPECT_EQ(window->label_13->GetLabel(), "x Range:");
    EXPECT_EQ(window->label_14->GetLabel(), "y Range:");
}

TEST_F(ContextHelpTest, AHelpRequestShowsTheControlsOwnText)
{
    // The help key, or a click in context-help mode, reaches a control as
    // this event; the toolkit's handler asks the help provider to show it.
    for (wxWindow* control : controls()) {
        wxHelpEvent event(wxEVT_HELP, control->GetId(), wxDefaultPosition,
                          wxHelpEvent::Origin_HelpButton);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(text(ContextHelp::lastShown()), text(control->GetHelpText())) << nameOf(control);
        closeTips();
    }
}

TEST_F(ContextHelpTest, WhatIsThisShowsTheHelpOfTheControlClickedNext)
{
    const std::vector<wxWindow*> clicked = {window->StabilityXRange, window->generateStabilityButton,
                                            window->WavelengthText, window->beamPlotPanel};
    for (wxWindow* control : clicked) {
        SCOPED_TRACE(nameOf(control));
        // Context-help mode runs its own event loop until a click, and asks
        // the pointer where the click was: a timer, which that loop serves,
        // puts the pointer on the control and clicks.
        wxTimer click;
        click.Bind(wxEVT_TIMER, [this, control](wxTimerEvent&) {
            const wxSize size = control->GetSize();
            control->WarpPointer(size.x / 2, size.y / 2);
            const wxPoint at =
                window->ScreenToClient(control->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
            wxMouseEvent down(wxEVT_LEFT_DOWN);
            down.SetEventObject(window);
            down.m_x = at.x;
            down.m_y = at.y;
            down.m_leftDown = true;
            window->GetEventHandler()->ProcessEvent(down);
        });
        click.StartOnce(50);
        ASSERT_TRUE(guitest::chooseMenuItem(window, 531));
        EXPECT_EQ(text(ContextHelp::lastShown()), text(control->GetHelpText()));
        closeTips();
    }
}

// Help asked for with the pointer at the screen's bottom edge used to run
// off it: the tip stays inside the display wherever the pointer is.
TEST_F(ContextHelpTest, TipsStayOnTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxPoint corners[] = {{screen.x + 5, screen.GetBottom() - 2},
                               {screen.GetRight() - 2, screen.GetBottom() - 2},
                               {screen.GetRight() - 2, screen.y + 5}};
    for (const wxPoint& at : corners) {
        for (wxWindow* control : {static_cast<wxWindow*>(window->StabilityXRange),
                                  static_cast<wxWindow*>(window->beamPlotPanel)}) {
            SCOPED_TRACE(nameOf(control) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
            window->WarpPointer(window->ScreenToClient(at).x, window->ScreenToClient(at).y);
            guitest::waitFor([&] { return wxGetMousePosition() == at; }, 1000);
            wxHelpEvent event(wxEVT_HELP, control->GetId(), wxDefaultPosition,
                              wxHelpEvent::Origin_Keyboard);
            event.SetEventObject(control);
            control->GetEventHandler()->ProcessEvent(event);
            guitest::processPending();
            wxTipWindow* tip = ContextHelp::tipOnShow();
            ASSERT_NE(tip, nullptr);
            const wxRect r = tip->GetScreenRect();
            EXPECT_TRUE(screen.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
            tip->Close();
            EXPECT_TRUE(guitest::waitFor([] { return ContextHelp::tipOnShow() == nullptr; }));
            guitest::processPending();
        }
    }
    const wxSize size = window->GetClientSize();
    window->WarpPointer(size.x / 2, size.y / 2);
    guitest::processPending();
}
