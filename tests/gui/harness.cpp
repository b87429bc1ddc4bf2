#include "tests/gui/harness.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class GuiTestApp : public wxApp {
public:
    // The base class would parse the command line, which belongs to
    // GoogleTest here; the program itself registers the image handlers, so
    // the tests do too.
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

void failOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion failed in " << func.utf8_str().data() << ": "
        << cond.utf8_str().data() << (msg.empty() ? "" : " - ") << msg.utf8_str().data();
}

// Last resort behind any wxTEST_DIALOG expectation: a dialog nobody expected
// would wait forever for a user, so it is cancelled and reported.
class UnexpectedDialogGuard : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog \""
                      << (dialog ? dialog->GetTitle().utf8_str().data() : "")
                      << "\" was cancelled";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void runOnce(unsigned long waitMs)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop) {
        // Waits for one native event at most waitMs: no busy spinning and no
        // fixed delay once something arrives.
        loop->DispatchTimeout(waitMs);
        while (loop->Pending()) {
            loop->Dispatch();
        }
    }
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();  // also deletes windows whose Destroy() is pending
    }
}

void destroyRemainingWindows()
{
    while (!wxTopLevelWindows.empty()) {
        wxWindow* window = wxTopLevelWindows.GetFirst()->GetData();
        guitest::destroyAndWait(window);
        if (!wxTopLevelWindows.empty() && wxTopLevelWindows.GetFirst()->GetData() == window) {
            delete window;  // Destroy() was refused; do not loop forever
        }
    }
}

}  // namespace

namespace guitest {

void processPending()
{
    runOnce(0);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    processPending();
    while (!condition()) {
        if (clock::now() >= deadline) {
            return condition();
        }
        runOnce(10);
    }
    return true;
}

bool sendCommand(wxWindow* control, wxEventType type, int intValue, const wxString& text)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(intValue);
    event.SetString(text);
    return control->GetEventHandler()->ProcessEvent(event);
}

bool chooseMenuItem(wxFrame* frame, int id)
{
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* menu = nullptr;
    if (!bar || !bar->FindItem(id, &menu) || !menu) {
        return false;
    }
    // The menu's own dispatch: the menu first, then the window it belongs to.
    return menu->SendEvent(id);
}

bool showAndWait(wxTopLevelWindow* window, int timeoutMs)
{
    bool sized = false;
    auto onSize = [&sized](wxSizeEvent& event) {
        sized = true;
        event.Skip();
    };
    window->Bind(wxEVT_SIZE, onSize);
    window->Show(true);
    const bool ok = waitFor(
        [&] {
            wxSizer* sizer = window->GetSizer();
            return sized && window->IsShownOnScreen()
                   && (!sizer || sizer->GetSize() == window->GetClientSize());
        },
        timeoutMs);
    window->Unbind(wxEVT_SIZE, onSize);
    return ok;
}

bool resizeAndWait(wxTopLevelWindow* window, const wxSize& size, int timeoutMs)
{
    const wxSize min = window->GetMinSize();
    const wxSize expected(std::max(size.x, min.x), std::max(size.y, min.y));
    window->SetSize(size);
    return waitFor(
        [&] {
            wxSizer* sizer = window->GetSizer();
            return window->GetSize() == expected
                   && (!sizer || sizer->GetSize() == window->GetClientSize());
        },
        timeoutMs);
}

void destroyAndWait(wxWindow* window, int timeoutMs)
{
    if (!window) {
        return;
    }
    wxWeakRef<wxWindow> alive(window);
    if (!window->IsBeingDeleted()) {
        window->Destroy();
    }
    waitFor([&] { return !alive; }, timeoutMs);
}

}  // namespace guitest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    wxApp::SetInstance(new GuiTestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr,
                     "The GUI tests need an X display; none could be opened (DISPLAY=%s).\n"
                     "Run them through scripts/run-tests, which provides a virtual one.\n",
                     wxGetenv("DISPLAY") ? wxString(wxGetenv("DISPLAY")).utf8_str().data()
                                         : "unset");
        return 2;
    }
    int result = 1;
    {
        delete wxLog::SetActiveTarget(new wxLogStderr());
        wxSetAssertHandler(failOnAssert);
        if (wxTheApp->CallOnInit()) {
            wxTheApp->SetExitOnFrameDelete(false);
            UnexpectedDialogGuard guard;
            guard.Register();
            std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
            wxEventLoopActivator activate(loop.get());

            // Options the window remembers go to a file of this run only,
            // never to the configuration of the user running the tests.
            const wxString configFile = wxFileName::CreateTempFileName("quon-guitest-config");
            delete wxConfigBase::Set(new wxFileConfig("Quon", wxEmptyString, configFile,
                                                      wxEmptyString, wxCONFIG_USE_LOCAL_FILE));

            // Recovery copies, too, go to a folder of this run only.
            const wxString dataDir = wxFileName::CreateTempFileName("quon-guitest-data");
            wxRemoveFile(dataDir);
            wxSetEnv("QUON_DATA_DIR", dataDir);

            result = RUN_ALL_TESTS();

            delete wxConfigBase::Set(nullptr);
            wxRemoveFile(configFile);
            wxFileName::Rmdir(dataDir, wxPATH_RMDIR_RECURSIVE);

            destroyRemainingWindows();
            guard.Unregister();
        } else {
            std::fprintf(stderr, "The test application failed to start.\n");
        }
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
