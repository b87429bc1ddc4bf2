/*
 * Drives the element list and property table as a user would: a helper sets a control's state from
 * code and then sends the event that a click would have raised. Adding an element opens the real
 * dialog, and the expectation for that dialog type fills it in and supplies its result. A separate
 * part switches the C library to a locale with a decimal comma, trying the installed ones before
 * it builds one, and puts the old locale back when its object ends.
 */
#include "tests/gui/listsupport.h"

#include "tests/gui/harness.h"

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sstream>

AddElementChoices addElementChoices(wxDialog& dialog)
{
    // The controls are found by class among the dialog's direct children. One that is missing
    // leaves its pointer null, which the caller has to check.
    AddElementChoices choices;
    for (wxWindow* child : dialog.GetChildren()) {
        if (wxListBox* list = dynamic_cast<wxListBox*>(child))
            choices.kind = list;
        else if (wxChoice* choice = dynamic_cast<wxChoice*>(child))
            choices.position = choice;
    }
    return choices;
}

int wxExpectModal<AddElement>::OnInvoked(AddElement* dialog) const
{
    const AddElementChoices choices = addElementChoices(*dialog);
    if (!choices.kind || !choices.position) {
        // Returning 0 ends the dialog as Cancel does, so the test fails here and does not hang in
        // a modal loop.
        ADD_FAILURE() << "the Add Element dialog lacks its kind list or place choice";
        return 0;
    }
    choices.kind->SetSelection(kind);
    guitest::sendCommand(choices.kind, wxEVT_LISTBOX, kind);
    choices.position->SetSelection(position);
    return result;
}

namespace listtest {

std::string text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

void addElement(CountingMainWindow& window, int kind, Position position, int result)
{
    wxTEST_DIALOG(guitest::sendCommand(window.AddButton, wxEVT_BUTTON),
                  wxExpectModal<AddElement>(kind, position, result));
}

std::vector<std::string> listEntries(CountingMainWindow& window)
{
    std::vector<std::string> entries;
    for (unsigned int i = 0; i < window.elementList->GetCount(); ++i) {
        entries.push_back(text(window.elementList->GetString(i)));
    }
    return entries;
}

void select(CountingMainWindow& window, int i)
{
    // SetSelection raises no event of its own, so the window would not notice the new selection
    // without the command sent next.
    window.elementList->SetSelection(i);
    guitest::sendCommand(window.elementList, wxEVT_LISTBOX, i);
}

void editValueCell(CountingMainWindow& window, int row, const wxString& value)
{
    wxGrid* grid = window.elementDataTable;
    grid->SetGridCursor(row, 1);
    grid->EnableCellEditControl(true);
    ASSERT_TRUE(grid->IsCellEditControlShown()) << "the Value cell did not open for editing";
    wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
    wxTextCtrl* entry = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // GetCellEditor hands out a counted reference, which has to be given back. The grid holds its
    // own, so the text control stays usable below.
    editor->DecRef();
    ASSERT_NE(entry, nullptr);
    entry->SetValue(value);
    grid->DisableCellEditControl();
}

std::vector<std::vector<std::string>> tableRows(CountingMainWindow& window)
{
    std::vector<std::vector<std::string>> rows;
    wxGrid* grid = window.elementDataTable;
    for (int r = 0; r < grid->GetNumberRows(); ++r) {
        rows.push_back({text(grid->GetCellValue(r, 0)), text(grid->GetCellValue(r, 1)),
                        text(grid->GetCellValue(r, 2))});
    }
    return rows;
}

int traceRedraws(const std::string& captured)
{
    std::istringstream lines(captured);
    std::string line;
    int redraws = 0;
    while (std::getline(lines, line)) {
        redraws += line == "-";
    }
    return redraws;
}

namespace {

bool writesDecimalComma()
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%f", 0.5);
    return std::string(buffer) == "0,500000";
}

bool trySetLocale(const char* name)
{
    // A locale that exists but writes a point stays set after this returns false; the constructor
    // restores the previous one if no candidate works.
    return std::setlocale(LC_ALL, name) && writesDecimalComma();
}

// Builds de_DE.UTF-8 once per process from the system's locale sources
// into a temporary directory that the C library is then pointed at.
bool buildGermanLocale()
{
    static int built = -1;
    if (built < 0) {
        const std::string dir = testing::TempDir() + "quon-locales";
        // localedef reports harmless warnings through its exit status, so
        // only the result counts: whether the locale can then be set.
        // A locale left by an earlier run is reused: building one takes seconds.
        const std::string command = "test -f '" + dir + "/de_DE.UTF-8/LC_NUMERIC' || { mkdir -p '"
                                    + dir + "' && localedef -c -i de_DE -f UTF-8 '" + dir
                                    + "/de_DE.UTF-8' >/dev/null 2>&1; }";
        const int status = std::system(command.c_str());
        static_cast<void>(status);
        // The C library looks here for locales, so this must be set before the next attempt to
        // switch.
        setenv("LOCPATH", dir.c_str(), 1);
        built = 1;
    }
    return built == 1;
}

}  // namespace

CommaLocale::CommaLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the returned text.
    previous = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
        if (trySetLocale(name)) {
            isActive = true;
            return;
        }
    }
    isActive = buildGermanLocale() && trySetLocale("de_DE.UTF-8");
    if (!isActive) {
        std::setlocale(LC_ALL, previous.c_str());
    }
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace listtest
