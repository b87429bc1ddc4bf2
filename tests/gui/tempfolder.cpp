#include "tests/gui/tempfolder.h"

#include <wx/filefn.h>
#include <wx/filename.h>

TempFolder::TempFolder(const wxString& prefix)
    : folder(wxFileName::CreateTempFileName(prefix))
{
    // The unique name comes as an empty file; the folder takes its place.
    wxRemoveFile(folder);
    wxMkdir(folder);
}

TempFolder::~TempFolder()
{
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
