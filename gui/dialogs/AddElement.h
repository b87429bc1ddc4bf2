// The modal dialog behind "Add Element": which kind of element to add,
// where to put it in the beam path, its name and its starting values.
//
// The kinds are a list, so that one click picks a kind and a double click
// (or Enter) adds it; the values shown are the ones proposed for the kind,
// which the user may change before the element exists.
#ifndef QUON_GUI_DIALOGS_ADDELEMENT_H
#define QUON_GUI_DIALOGS_ADDELEMENT_H

#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

class AddElement : public wxDialog {
public:
    // The dialog always gets the default dialog style (caption, system menu,
    // close box) and can be resized; `style` is ignored.
    AddElement(wxWindow* parent, int id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);

    AddElement(const AddElement&) = delete;
    AddElement& operator=(const AddElement&) = delete;

    // Modal results: 1 for "Ok"; 0 for "Cancel", the close box and Escape.
    // "Ok" with a refused name or value stays open and says why.
    virtual void okayPressed(wxCommandEvent& event);
    virtual void cancelPressed(wxCommandEvent& event);

    // The names already in the path: the proposed name is the kind's
    // display name with the lowest number not taken (as the path names a
    // new element), and a name `refusal` gives a reason for is refused.
    void setTakenNames(std::function<std::string(const std::string&)> refusal,
                       std::function<std::string(const std::string&)> uniqueName);

    // The chosen kind as a MatrixGenerator::type value (-1 if none).
    int getSelection();
    // 0 at the end, 1 at the beginning, 2 after the selected element.
    int getPosition();
    // The name, spaces trimmed; empty when the rows shown are not those of
    // the chosen kind (a kind set without its selection event).
    std::string getName() const;
    // The values in the kind's parameter order as typed; empty when one of
    // them is no number or the rows are not the chosen kind's.
    std::vector<double> getValues() const;

private:
    void set_properties();
    void do_layout();
    void kindChosen();
    // The reason "Ok" cannot end the dialog; empty when it can.
    wxString refusal() const;
    void onKind(wxCommandEvent& event);
    void onKindActivated(wxCommandEvent& event);

    std::function<std::string(const std::string&)> nameRefusal;
    std::function<std::string(const std::string&)> uniqueName;
    int shownKind = -1;  // the kind whose name and rows are shown
    std::vector<wxString> parameterNames;
    wxFlexGridSizer* parameterSizer = nullptr;
    wxStaticText* reasonText = nullptr;

protected:
    wxListBox* ElementChoice;
    wxChoice* PositionChoice;
    wxTextCtrl* NameText;
    std::vector<wxTextCtrl*> ValueTexts;
    wxButton* OkayButton;
    wxButton* CancelButton;

    wxDECLARE_EVENT_TABLE();
};

#endif  // QUON_GUI_DIALOGS_ADDELEMENT_H
