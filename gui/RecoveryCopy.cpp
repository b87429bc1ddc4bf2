/*
 * Keeps a single setup file at a fixed place, whose mere existence says that there is a design to
 * restore. Writing, testing, removing and offering all take the path from file(), so they agree on
 * it as long as the environment stays the same.
 */
#include "gui/RecoveryCopy.h"

#include "gui/MainWindow.h"
#include "lib/setupfile.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <string>

wxString RecoveryCopy::folder()
{
    wxString dir;
    // A variable that is set but empty counts as not set.
    if (wxGetEnv("QUON_DATA_DIR", &dir) && !dir.empty())
        return dir;
    return wxStandardPaths::Get().GetUserDataDir();
}

wxString RecoveryCopy::file()
{
    return wxFileName(folder(), "recovery.quon").GetFullPath();
}

bool RecoveryCopy::exists()
{
    return wxFileExists(file());
}

bool RecoveryCopy::write(const Setup& setup)
{
    // Creates missing parent folders too, and succeeds when the folder already exists.
    if (!wxFileName::Mkdir(folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    return SetupFile::save(setup, std::string(file().fn_str()));
}

void RecoveryCopy::remove()
{
    if (exists())
        wxRemoveFile(file());
}

void RecoveryCopy::offer(MainWindow& window)
{
    if (!exists())
        return;
    wxMessageDialog ask(&window,
                        "Quon did not end normally last time. Restore the design it was working on?",
                        "Quon", wxYES_NO | wxICON_QUESTION);
    ask.SetYesNoLabels("Restore", "Discard");
    // After a successful restore the function returns before remove(), so the copy stays on disk.
    if (ask.ShowModal() == wxID_YES && window.restoreRecovery(file()))
        return;
    remove();
}
