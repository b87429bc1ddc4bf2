/*
 * Asks for a kind of element, a name, a place and starting values, and stays open until they pass
 * the checks or the user cancels. Choosing a kind runs kindChosen, which rebuilds the name and the
 * value rows and notes the kind in shownKind; getName and getValues compare that with the list
 * before they read the rows. "Ok" and a double click on a kind both lead to okayPressed, which
 * closes the dialog only when refusal has nothing to say. setTakenNames runs kindChosen again, so
 * it belongs before the user starts typing.
 */
#include "gui/dialogs/AddElement.h"

#include "lib/optics/elementproposal.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/io/numbertext.h"
#include "lib/optics/parameterdomain.h"

#include <algorithm>
#include <memory>

// The identifiers 1 and 2 are the ones the buttons are created with and the ones set_properties
// names for Enter and Escape, so they can only change together.
wxBEGIN_EVENT_TABLE(AddElement, wxDialog)
    EVT_BUTTON(1, AddElement::okayPressed)
    EVT_BUTTON(2, AddElement::cancelPressed)
wxEND_EVENT_TABLE()

AddElement::AddElement(wxWindow* parent, int id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long /*style*/)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // Left unsorted, because the index of an entry is handed out by getSelection as the value of
    // the kind.
    ElementChoice = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SINGLE);
    // getPosition returns the index into this array, so the order of the entries is part of what
    // callers rely on.
    const wxString positions[] = {"Add at the end", "Add at the beginning", "Add after selected"};
    PositionChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, positions);
    NameText = new wxTextCtrl(this, wxID_ANY);
    OkayButton = new wxButton(this, 1, "Ok");
    CancelButton = new wxButton(this, 2, "Cancel");
    reasonText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    reasonText->SetForegroundColour(wxColour(170, 0, 0));

    // The catalogue lists its kinds in value order and answers "Unknown
    // Element" past the last one, so the entry index is the kind's value.
    for (int i = 0; i <= 999; ++i) {
        const std::string kind =
            MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(i));
        if (kind == "Unknown Element") {
            break;
        }
        ElementChoice->Append(wxString::FromUTF8(kind.c_str()));
    }
    if (ElementChoice->GetCount() > 0) {
        ElementChoice->SetSelection(0);
    }

    set_properties();
    do_layout();
    // Called directly because SetSelection sends no selection event, and only after do_layout,
    // which creates the parameterSizer filled here and sets the sizer used for resizing.
    kindChosen();
    ElementChoice->Bind(wxEVT_LISTBOX, &AddElement::onKind, this);
    ElementChoice->Bind(wxEVT_LISTBOX_DCLICK, &AddElement::onKindActivated, this);
    ElementChoice->SetFocus();
}

void AddElement::set_properties()
{
    SetTitle("Add Element");
    PositionChoice->SetSelection(0);
    // Enter anywhere in the dialog adds the element.
    OkayButton->SetDefault();
    SetAffirmativeId(1);
    // Without a button of the standard cancel identifier the toolkit would
    // end the dialog with its own cancel code on Escape and on the close
    // box; routing both through "Cancel" keeps the result 0.
    SetEscapeId(2);
}

void AddElement::do_layout()
{
    const int gap = FromDIP(6);
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(ElementChoice, 1, wxEXPAND | wxALL, gap);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer* nameRow = new wxFlexGridSizer(2, gap, gap);
    nameRow->AddGrowableCol(1);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTRE_VERTICAL);
    nameRow->Add(NameText, 1, wxEXPAND);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "Place:"), 0, wxALIGN_CENTRE_VERTICAL);
    nameRow->Add(PositionChoice, 1, wxEXPAND);
    right->Add(nameRow, 0, wxEXPAND | wxBOTTOM, gap);
    // Three columns for label, field and unit, in the order kindChosen adds them; the sizer stays
    // empty until then. Only the field column grows with the dialog.
    parameterSizer = new wxFlexGridSizer(3, gap, gap);
    parameterSizer->AddGrowableCol(1);
    right->Add(parameterSizer, 0, wxEXPAND);
    columns->Add(right, 1, wxEXPAND | wxALL, gap);
    outer->Add(columns, 1, wxEXPAND);
    outer->Add(reasonText, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(OkayButton, 0, wxALL, gap);
    buttons->AddStretchSpacer(1);
    // The spacer already pushes "Cancel" to the right end; the toolkit
    // rejects right alignment inside a row with an assertion.
    buttons->Add(CancelButton, 0, wxALL, gap);
    outer->Add(buttons, 0, wxEXPAND);
    SetSizer(outer);
}

// Proposes again after storing the callbacks, because the constructor had to name the element
// without them. A name or value already typed is replaced.
void AddElement::setTakenNames(std::function<std::string(const std::string&)> refusal,
                               std::function<std::string(const std::string&)> unique)
{
    nameRefusal = std::move(refusal);
    uniqueName = std::move(unique);
    kindChosen();
}

// Rebuilds the form for the selected kind. ValueTexts and parameterNames run in parallel, entry i
// of both standing for parameter i of the kind, and refusal depends on that. Without a selection
// the form has no value rows.
void AddElement::kindChosen()
{
    const int kind = ElementChoice->GetSelection();
    const std::string kindName =
        kind < 0 ? std::string() : MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(kind));
    // Without the uniqueName callback the number 1 is simply appended, so a kind called Lens is
    // proposed as Lens1.
    NameText->ChangeValue(wxString::FromUTF8(
        (uniqueName ? uniqueName(kindName) : kindName + "1").c_str()));

    // The rows of the kind before: each kind has its own parameters.
    parameterSizer->Clear(true);
    // Clear(true) has destroyed the text fields, so the pointers to them must be dropped too.
    ValueTexts.clear();
    parameterNames.clear();
    // This element only supplies names, values and units for the rows and is deleted when the
    // method returns; it never enters a path.
    std::unique_ptr<MatrixGenerator> proposal =
        kind < 0 ? nullptr : elementproposal::proposed(static_cast<MatrixGenerator::type>(kind));
    // The loop relies on getParameter giving null past the last parameter.
    for (int i = 0; proposal && proposal->getParameter(i); ++i) {
        const wxString name = wxString::FromUTF8(proposal->getParameterName(i).c_str());
        wxTextCtrl* value = new wxTextCtrl(
            this, wxID_ANY,
            wxString::FromUTF8(numbertext::formatShortest(*proposal->getParameter(i)).c_str()));
        parameterSizer->Add(new wxStaticText(this, wxID_ANY, name + ":"), 0,
                            wxALIGN_CENTRE_VERTICAL);
        parameterSizer->Add(value, 1, wxEXPAND);
        parameterSizer->Add(
            new wxStaticText(this, wxID_ANY,
                             wxString::FromUTF8(proposal->getParameterUnit(i).c_str())),
            0, wxALIGN_CENTRE_VERTICAL);
        ValueTexts.push_back(value);
        parameterNames.push_back(name);
    }
    // From here on getName and getValues accept the rows as those of the selected kind.
    shownKind = kind;
    reasonText->SetLabel(wxEmptyString);
    // Sized to what the kind shows, never smaller than what the user made it.
    const wxSize before = GetSize();
    // SetSizeHints also fits the dialog to its contents and may shrink it, hence the size read
    // beforehand. With 500 by 300 before and 420 by 350 fitted, the dialog ends at 500 by 350.
    GetSizer()->SetSizeHints(this);
    const wxSize fitted = GetSize();
    SetSize(wxSize(std::max(before.x, fitted.x), std::max(before.y, fitted.y)));
    Layout();
}

void AddElement::onKind(wxCommandEvent& /*event*/)
{
    kindChosen();
}

// A double click passes the same checks as "Ok", so it too can leave the dialog open with a
// reason.
void AddElement::onKindActivated(wxCommandEvent& event)
{
    okayPressed(event);
}

// Checks the name, then the kind, then the values in row order, and reports only the first
// problem. A form whose rows belong to another kind stops at the name, since getName is empty
// then.
wxString AddElement::refusal() const
{
    const std::string name = getName();
    if (name.empty())
        return "An element needs a name.";
    const std::string taken = nameRefusal ? nameRefusal(name) : std::string();
    if (!taken.empty())
        return wxString::FromUTF8(taken.c_str());
    const int kind = ElementChoice->GetSelection();
    if (kind < 0)
        return "Choose a kind of element.";
    for (std::size_t i = 0; i < ValueTexts.size(); ++i) {
        // Trimmed and parsed as in getValues, so that a text accepted here is also read there.
        wxString text = ValueTexts[i]->GetValue();
        text.Trim(true).Trim(false);
        const std::string typed(text.utf8_str());
        const std::string parameter(parameterNames[i].utf8_str());
        double value = 0.0;
        if (!numbertext::parseWholeNumber(typed, value))
            return wxString::FromUTF8(
                (parameter + ": \"" + typed + "\" is not a number; decimals take a point.").c_str());
        // The domain check needs a number, so it comes after parsing; it can still refuse one that
        // does not suit this parameter of this kind.
        const std::string why =
            parameterdomain::refusal(static_cast<MatrixGenerator::type>(kind), parameter, value);
        if (!why.empty())
            return wxString::FromUTF8(why.c_str());
    }
    return wxString();
}

void AddElement::okayPressed(wxCommandEvent& /*event*/)
{
    const wxString why = refusal();
    if (!why.empty()) {
        reasonText->SetLabel(why);
        // The 12 are the gaps of 6 that do_layout leaves on either side of the line. Wrapping
        // makes a long reason take more height instead of more width, and SetSizeHints then makes
        // room for it.
        reasonText->Wrap(GetClientSize().x - FromDIP(12));
        GetSizer()->SetSizeHints(this);
        Layout();
        return;
    }
    // EndModal does not destroy the dialog, so its controls can still be read through the getters
    // afterwards.
    EndModal(1);
}

void AddElement::cancelPressed(wxCommandEvent& /*event*/)
{
    EndModal(0);
}

int AddElement::getSelection()
{
    return ElementChoice->GetSelection();
}

int AddElement::getPosition()
{
    return PositionChoice->GetSelection();
}

std::string AddElement::getName() const
{
    // A selection set from code sends no event: the list may stand at 3 while the name and rows
    // are still those of kind 0.
    if (ElementChoice->GetSelection() != shownKind)
        return std::string();
    wxString name = NameText->GetValue();
    name.Trim(true).Trim(false);
    return std::string(name.utf8_str());
}

std::vector<double> AddElement::getValues() const
{
    // An empty result is not always a failure: a kind without parameters gives one too.
    std::vector<double> values;
    if (ElementChoice->GetSelection() != shownKind)
        return values;
    for (const wxTextCtrl* text : ValueTexts) {
        wxString typed = text->GetValue();
        typed.Trim(true).Trim(false);
        double value = 0.0;
        // One unreadable entry empties the whole list, because leaving it out would shift the
        // later values to the wrong parameters.
        if (!numbertext::parseWholeNumber(std::string(typed.utf8_str()), value))
            return {};
        values.push_back(value);
    }
    return values;
}
