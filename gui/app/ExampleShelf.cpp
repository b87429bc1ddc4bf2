/*
 * Looks up the examples folder on disk anew at each call and lists its files; with no folder, the
 * list is simply empty.
 */
#include "gui/app/ExampleShelf.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString ExampleShelf::folder()
{
    wxFileName installed(wxStandardPaths::Get().GetExecutablePath());
    // Drops the program's own folder: /opt/bin/quon leads to /opt/share/quon/examples.
    installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("quon");
    installed.AppendDir("examples");
    if (wxDirExists(installed.GetPath()))
        return installed.GetPath();
#ifdef QUON_SOURCE_EXAMPLES_DIR
    if (wxDirExists(QUON_SOURCE_EXAMPLES_DIR))
        return QUON_SOURCE_EXAMPLES_DIR;
#endif
    return wxString();
}

wxArrayString ExampleShelf::files()
{
    wxArrayString found;
    const wxString where = folder();
    // Without wxDIR_DIRS the search stays out of subfolders.
    if (!where.empty())
        wxDir::GetAllFiles(where, &found, "*.quon", wxDIR_FILES);
    // The directory scan promises no order of its own.
    found.Sort();
    return found;
}

wxString ExampleShelf::title(const wxString& file)
{
    return wxFileName(file).GetName();
}
