// The About box: program name, version and credit, closed with its OK
// button or the close box.
#ifndef QUON_GUI_DIALOGS_ABOUT_H
#define QUON_GUI_DIALOGS_ABOUT_H

#include <wx/wx.h>

class About : public wxDialog {
public:
    // The dialog always gets the default dialog style (caption, system menu,
    // close box), whatever `style` asks for.
    About(wxWindow* parent, int id, const wxString& title,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = wxDEFAULT_DIALOG_STYLE);

    virtual void okayPressed(wxCommandEvent& event);

private:
    void set_properties();
    void do_layout();

protected:
    wxStaticText* label_1;
    wxButton* buttonOK;

    wxDECLARE_EVENT_TABLE();
};

#endif  // QUON_GUI_DIALOGS_ABOUT_H
