#include "gui/dialogs/OverwriteQuestion.h"

#include <wx/filename.h>

bool OverwriteQuestion::allows(wxWindow* parent, const wxString& chosen, const wxString& file,
                               const wxString& title)
{
    // A link that leads nowhere, a folder or a pipe counts as taken too:
    // the save would write through it or fail, never quietly create a file.
    if (file == chosen || !wxFileName::Exists(file, wxFILE_EXISTS_ANY))
        return true;
    wxMessageDialog ask(parent,
                        wxString::Format("A file named \"%s\" already exists. Replace it?",
                                         wxFileName(file).GetFullName()),
                        title, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    ask.SetYesNoLabels("Replace", "Cancel");
    return ask.ShowModal() == wxID_YES;
}
