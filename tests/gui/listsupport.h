// Helpers for the element list and property table tests: answering the Add
// Element dialog, editing a Value cell as the user does, reading the list,
// and a decimal-comma locale for the C library.
#ifndef QUON_TESTS_GUI_LISTSUPPORT_H
#define QUON_TESTS_GUI_LISTSUPPORT_H

#include "gui/dialogs/AddElement.h"
#include "tests/gui/countingmainwindow.h"

#include <wx/testing.h>
#include <wx/textdlg.h>

#include <string>
#include <vector>

// The kind list and the place choice of an Add Element dialog.
struct AddElementChoices {
    wxListBox* kind = nullptr;
    wxChoice* position = nullptr;
};
AddElementChoices addElementChoices(wxDialog& dialog);

// Answers the Add Element dialog as a user would: picks the kind (with its
// selection event, so that the dialog shows that kind's name and values)
// and the place, and ends it with `result` (1 for "Ok", 0 for "Cancel").
template <>
class wxExpectModal<AddElement> : public wxExpectModalBase<AddElement> {
public:
    wxExpectModal(int kind, int position, int result = 1)
        : kind(kind), position(position), result(result)
    {
    }

protected:
    int OnInvoked(AddElement* dialog) const override;

private:
    int kind;
    int position;
    int result;
};

// Answers a text entry (a new name, a description) with `value` and ends
// it with `result`.
template <>
class wxExpectModal<wxTextEntryDialog> : public wxExpectModalBase<wxTextEntryDialog> {
public:
    explicit wxExpectModal(const wxString& value, int result = wxID_OK)
        : value(value), result(result)
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        dialog->SetValue(value);
        return result;
    }

private:
    wxString value;
    int result;
};

namespace listtest {

enum Position { atEnd = 0, atBeginning = 1, afterSelected = 2 };

std::string text(const wxString& s);

// Clicks "Add Element" and answers the dialog.
void addElement(CountingMainWindow& window, int kind, Position position, int result = 1);

// The list's entries, in order.
std::vector<std::string> listEntries(CountingMainWindow& window);

// Selects list entry i as a click does (with its selection event).
void select(CountingMainWindow& window, int i);

// Types `value` into the Value cell of `row` through the grid's own cell
// editor and confirms it, as the user does; the grid raises its change
// event only when the text differs from the cell's.
void editValueCell(CountingMainWindow& window, int row, const wxString& value);

// Column texts of the property table, row by row.
std::vector<std::vector<std::string>> tableRows(CountingMainWindow& window);

// Counts the redraw trace lines ("-") in text captured from standard output.
int traceRedraws(const std::string& captured);

// Switches the C library's number format to a decimal comma (a German
// locale) for the lifetime of the object, as the toolkit does at start for
// a German user. Builds such a locale in a temporary directory when the
// system has none. active() is false when none could be had.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return isActive; }

private:
    std::string previous;
    bool isActive = false;
};

}  // namespace listtest

#endif  // QUON_TESTS_GUI_LISTSUPPORT_H
