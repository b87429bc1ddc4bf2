// A fresh, empty folder for the files one test writes, removed with all it
// holds when the value goes, so that a failed assertion leaves nothing behind.
#ifndef QUON_TESTS_GUI_TEMPFOLDER_H
#define QUON_TESTS_GUI_TEMPFOLDER_H

#include <wx/string.h>

class TempFolder {
public:
    // A new folder in the system's temporary folder, its name beginning with
    // `prefix`.
    explicit TempFolder(const wxString& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const wxString& path() const { return folder; }
    // The path of `name` inside the folder.
    wxString file(const wxString& name) const { return folder + "/" + name; }

private:
    wxString folder;
};

#endif  // QUON_TESTS_GUI_TEMPFOLDER_H
