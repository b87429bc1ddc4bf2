#include "gui/app/RecoveryCopy.h"

#include "lib/io/replacefile.h"
#include "lib/design/setupfile.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string native(const wxString& name)
{
    const wxCharBuffer bytes = name.fn_str();
    return std::string(bytes.data(), bytes.length());
}

// The lock of a copy taken without waiting; -1 when another window holds
// it (or it cannot be opened).
int takeLock(const wxString& lockFile)
{
    const int fd = ::open(native(lockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void removeCopy(const wxString& stem)
{
    wxRemoveFile(stem + ".quon");
    wxRemoveFile(stem + ".lock");
}

}  // namespace

wxString RecoveryCopy::folder()
{
    wxString dir;
    if (wxGetEnv("QUON_DATA_DIR", &dir) && !dir.empty())
        return dir;
    // Not the toolkit's user data folder: on Unix that is ~/.quon, the very
    // path of the settings file, so a folder there made every later write
    // of the settings fail ("Failed to update user configuration file").
    // Copies kept for a crash are state, which the XDG rules put here.
    wxString state;
    if (!wxGetEnv("XDG_STATE_HOME", &state) || !wxIsAbsolutePath(state))
        state = wxGetHomeDir() + "/.local/state";
    return state + "/quon";
}

RecoveryCopy::RecoveryCopy()
{
    if (!wxFileName::Mkdir(folder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return;
    static int windows = 0;
    // A name whose copy is still there is one a crashed program of the same
    // process number left: it waits to be offered.
    for (int tries = 0; tries < 1000 && lock < 0; ++tries) {
        const wxString candidate = wxFileName(folder(), wxString::Format("recovery-%ld-%d",
                                                                         static_cast<long>(::getpid()),
                                                                         windows++))
                                       .GetFullPath();
        if (wxFileExists(candidate + ".quon"))
            continue;
        lock = takeLock(candidate + ".lock");
        if (lock >= 0)
            stem = candidate;
    }
}

RecoveryCopy::~RecoveryCopy()
{
    if (lock < 0)
        return;
    if (!exists())
        wxRemoveFile(stem + ".lock");
    ::close(lock);
}

wxString RecoveryCopy::file() const
{
    return stem.empty() ? wxString() : stem + ".quon";
}

bool RecoveryCopy::exists() const
{
    return !stem.empty() && wxFileExists(file());
}

bool RecoveryCopy::write(const Setup& setup, const wxString& belongsTo)
{
    if (stem.empty())
        return false;
    std::string text = SetupFile::write(setup);
    if (text.rfind("{\n", 0) != 0)
        return false;
    const wxScopedCharBuffer utf8 = belongsTo.ToUTF8();
    const std::string path(utf8.data(), utf8.length());
    text.insert(2, "  \"recovery_of\": "
                       + nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                       + ",\n");
    ReplaceFile out;
    if (out.open(native(file())))
        out.write(text.data(), text.size());
    return out.commit();
}

void RecoveryCopy::remove()
{
    if (exists())
        wxRemoveFile(file());
}

std::vector<wxString> RecoveryCopy::left()
{
    std::vector<wxString> copies;
    wxDir dir(folder());
    if (!dir.IsOpened())
        return copies;
    wxString name;
    for (bool more = dir.GetFirst(&name, "recovery*.quon", wxDIR_FILES); more; more = dir.GetNext(&name)) {
        const wxString copy = wxFileName(folder(), name).GetFullPath();
        const int fd = takeLock(copy.BeforeLast('.') + ".lock");
        if (fd < 0)
            continue;  // a running window's
        ::close(fd);
        copies.push_back(copy);
    }
    copies.shrink_to_fit();
    return copies;
}

wxString RecoveryCopy::belongsTo(const wxString& copy)
{
    std::ifstream in(native(copy), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object())
        return wxString();
    const auto of = doc.find("recovery_of");
    if (of == doc.end() || !of->is_string())
        return wxString();
    return wxString::FromUTF8(of->get_ref<const std::string&>().c_str());
}

bool RecoveryCopy::offer(wxWindow& parent,
                        const std::function<bool(const wxString& copy, const wxString& belongsTo)>& restore)
{
    for (const wxString& copy : left()) {
        const wxString stem = copy.BeforeLast('.');
        // Held while the question is open, so that a window started
        // meanwhile does not offer the same copy.
        const int fd = takeLock(stem + ".lock");
        if (fd < 0)
            continue;
        const wxString of = belongsTo(copy);
        wxMessageDialog ask(&parent,
                            "Quon did not end normally last time. Restore the design it was working on"
                                + (of.empty() ? wxString() : " (" + wxFileName(of).GetFullName() + ")")
                                + "?",
                            "Quon", wxYES_NO | wxICON_QUESTION);
        ask.SetYesNoLabels("Restore", "Discard");
        const bool restored = ask.ShowModal() == wxID_YES && restore(copy, of);
        // A restored design is the window's own now, and so is its copy.
        removeCopy(stem);
        ::close(fd);
        if (restored)
            return true;
    }
    return false;
}
