#include "gui/views/ElementEditor.h"

#include "gui/dialogs/AddElement.h"
#include "gui/app/WindowParts.h"
#include "gui/views/StabilityView.h"
#include "lib/design/designcommand.h"
#include "lib/design/setup.h"
#include "lib/io/numbertext.h"
#include "lib/optics/beampath.h"
#include "lib/optics/elementproposal.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/parameterdomain.h"

#include <cstddef>
#include <string>

namespace {

wxString elementListEntry(const MatrixGenerator& element)
{
    return wxString::FromUTF8((element.getName() + "(" + element.getTypeString() + ")").c_str());
}

}  // namespace

namespace {

// The background of a Value cell whose text was refused.
const wxColour refusedColour(255, 205, 205);

// Why `text` (spaces trimmed) is no number a cell takes; empty when it is one.
std::string notANumber(const std::string& text)
{
    if (text.empty())
        return "The cell is empty.";
    std::string withPoint = text;
    for (char& c : withPoint)
        if (c == ',')
            c = '.';
    double ignored = 0.0;
    if (withPoint != text && numbertext::parseWholeNumber(withPoint, ignored))
        return "\"" + text + "\" is not a number: decimals take a point.";
    return "\"" + text + "\" is not a number.";
}

// "the name \"d1\" is already used by ..." as a sentence of its own.
std::string sentence(std::string why)
{
    if (!why.empty() && why[0] >= 'a' && why[0] <= 'z')
        why[0] = static_cast<char>(why[0] - 'a' + 'A');
    return why + ".";
}

}  // namespace

ElementEditor::ElementEditor(WindowParts& window, StabilityView& stability)
    : w(window), stability(stability)
{
}

void ElementEditor::create(wxSizer* column)
{
    wxFrame* const frame = &w.frame;
    w.label_4 = new wxStaticText(frame, wxID_ANY, "Optical Element List");
    w.elementList = new wxListBox(frame, 3, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SINGLE);
    w.AddButton = new wxButton(frame, 1, "Add Element");
    w.RemoveButton = new wxButton(frame, 2, "Remove Element");
    w.UpButton = new wxButton(frame, 31, "Up");
    w.DownButton = new wxButton(frame, 32, "Down");
    w.label_5 = new wxStaticText(frame, wxID_ANY, "Optical Element Properties",
                                 wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    w.elementDataTable = new wxGrid(frame, 4, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);

    w.RemoveButton->Enable(false);
    w.UpButton->Enable(false);
    w.DownButton->Enable(false);
    wxGrid* const table = w.elementDataTable;
    table->CreateGrid(0, 3, wxGrid::wxGridSelectCells);
    table->SetSelectionMode(wxGrid::wxGridSelectRows);
    table->SetColLabelValue(0, "Name");
    table->SetColLabelValue(1, "Value");
    table->SetColLabelValue(2, "Unit");
    // On a low screen the sizers squeezed the table to one row and the list
    // to two: five list rows and four table rows stay in view.
    const int listRow = w.elementList->GetCharHeight() + frame->FromDIP(5);
    w.elementList->SetMinSize(wxSize(-1, 5 * listRow + frame->FromDIP(4)));
    table->SetMinSize(
        wxSize(-1, table->GetColLabelSize() + 4 * table->GetDefaultRowSize() + frame->FromDIP(4)));

    wxBoxSizer* list = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(w.label_4, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    list->Add(w.elementList, 5, wxEXPAND, 0);
    buttons->Add(w.AddButton, 2, wxEXPAND, 0);
    buttons->Add(w.RemoveButton, 2, wxEXPAND, 0);
    buttons->Add(w.UpButton, 0, 0, 0);
    buttons->Add(w.DownButton, 0, 0, 0);
    list->Add(buttons, 1, wxEXPAND, 0);
    column->Add(list, 1, wxEXPAND, 0);
    column->Add(w.label_5, 0, wxALIGN_CENTER_HORIZONTAL | wxFIXED_MINSIZE, 1);
    column->Add(table, 1, wxEXPAND, 0);
}

void ElementEditor::connect(int renameCommand)
{
    renameId = renameCommand;
    w.elementDataTable->Bind(wxEVT_GRID_SELECT_CELL, &ElementEditor::onSelectCell, this);
    w.elementDataTable->GetGridWindow()->Bind(wxEVT_MOTION, &ElementEditor::onGridMotion, this);
    w.elementList->Bind(wxEVT_KEY_DOWN, &ElementEditor::onListKey, this);
    w.elementList->Bind(wxEVT_CONTEXT_MENU, &ElementEditor::onListContextMenu, this);
}

void ElementEditor::onListKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_F2 || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    wxCommandEvent rename(wxEVT_MENU, renameId);
    w.frame.GetEventHandler()->ProcessEvent(rename);
}

void ElementEditor::onListContextMenu(wxContextMenuEvent& event)
{
    // The entry under the pointer is the one renamed, as in a file manager.
    wxPoint at = event.GetPosition();
    if (at != wxDefaultPosition) {
        at = w.elementList->ScreenToClient(at);
        const int hit = w.elementList->HitTest(at);
        if (hit != wxNOT_FOUND && hit != w.elementList->GetSelection()) {
            w.elementList->SetSelection(hit);
            wxCommandEvent selected(wxEVT_LISTBOX, w.elementList->GetId());
            selected.SetInt(hit);
            selected.SetEventObject(w.elementList);
            w.elementList->GetEventHandler()->ProcessEvent(selected);
        }
    }
    if (w.elementList->GetSelection() == wxNOT_FOUND)
        return;
    wxMenu menu;
    menu.Append(renameId, "Rename Element ...");
    w.frame.PopupMenu(&menu);
}

void ElementEditor::updateButtons()
{
    const bool selected = w.elementList->GetSelection() != wxNOT_FOUND;
    w.RemoveButton->Enable(selected);
    w.UpButton->Enable(selected);
    w.DownButton->Enable(selected);
}

wxString ElementEditor::valueTooltip(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < refusals.size()
               ? refusals[static_cast<std::size_t>(row)]
               : wxString();
}

void ElementEditor::markRefused(int row, const wxString& why)
{
    const std::size_t r = static_cast<std::size_t>(row);
    if (r >= refusals.size())
        refusals.resize(r + 1);
    refusals[r] = why;
    w.elementDataTable->SetCellBackgroundColour(
        row, 1, why.empty() ? w.elementDataTable->GetDefaultCellBackgroundColour() : refusedColour);
    w.elementDataTable->RefreshBlock(row, 1, row, 1);
}

void ElementEditor::onSelectCell(wxGridEvent& event)
{
    wxGrid* table = w.elementDataTable;
    if (!event.Selecting() || event.GetCol() == 1 || event.GetRow() < 0) {
        event.Skip();
        return;
    }
    event.Veto();
    const int rowNow = table->GetGridCursorRow();
    const int colNow = table->GetGridCursorCol();
    int row = event.GetRow();
    if (row == rowNow && colNow == 1)
        row += event.GetCol() > colNow ? 1 : -1;
    if (row >= 0 && row < table->GetNumberRows())
        table->SetGridCursor(row, 1);
}

void ElementEditor::onGridMotion(wxMouseEvent& event)
{
    wxGrid* table = w.elementDataTable;
    const wxPoint at = table->CalcUnscrolledPosition(event.GetPosition());
    const wxGridCellCoords cell = table->XYToCell(at);
    const wxString tip = cell.GetCol() == 1 ? valueTooltip(cell.GetRow()) : wxString();
    wxWindow* cells = table->GetGridWindow();
    if (cells->GetToolTipText() != tip) {
        if (tip.empty())
            cells->UnsetToolTip();
        else
            cells->SetToolTip(tip);
    }
    event.Skip();
}

void ElementEditor::refreshList()
{
    const bool wasWriting = w.writingElement;
    w.writingElement = true;
    w.elementList->Clear();
    if (w.Path) {
        for (int i = 0; i < w.Path->getElements(); ++i) {
            if (const MatrixGenerator* element = w.Path->getElement(i))
                w.elementList->Append(elementListEntry(*element));
        }
    }
    w.writingElement = wasWriting;
    updateButtons();
}

void ElementEditor::insertListEntry(MatrixGenerator* element, int position)
{
    const int count = static_cast<int>(w.elementList->GetCount());
    position = position < 0 ? 0 : (position > count ? count : position);
    w.elementList->Insert(elementListEntry(*element), position);
}

void ElementEditor::addElement()
{
    AddElement dialog(&w.frame, wxID_ANY, wxEmptyString);
    if (w.Path) {
        const BeamPath* path = w.Path;
        // The names are all a new element's name is checked against.
        const Setup design = Setup::fromPath(*w.Path);
        dialog.setTakenNames(
            [design](const std::string& name) {
                Setup after = design;
                const DesignCommand add = DesignCommand::InsertElement{
                    after.elements.size(), Setup::Element{MatrixGenerator::flatEndMirror, name, {}}};
                std::string why;
                return add.applyTo(after, &why) ? std::string() : sentence(why);
            },
            [path](const std::string& kind) { return path->generateUniqueName(kind); });
    }
    if (dialog.ShowModal() != 1 || !w.Path)
        return;
    const int position = dialog.getPosition();
    // Read before the element exists; "after selected" with nothing
    // selected (-1) thus inserts first.
    const int selected = w.elementList->GetSelection();
    const int kind = dialog.getSelection();
    if (position < 0 || position > 2)
        return;
    MatrixGenerator* element =
        elementproposal::proposed(static_cast<MatrixGenerator::type>(kind)).release();
    if (!element) {
        // The catalogue lists kinds it cannot build yet ("Custom Element");
        // the path must never hold a null element.
        const std::string name =
            MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(kind));
        wxMessageBox("Elements of the kind \"" + wxString::FromUTF8(name.c_str())
                         + "\" cannot be added yet.",
                     "Add Element", wxOK | wxICON_INFORMATION, &w.frame);
        return;
    }
    const int at = position == 0 ? w.Path->getElements() : position == 1 ? 0 : selected + 1;
    // The dialog checked its values against the kind; a value it could not
    // read leaves the proposal.
    const std::vector<double> values = dialog.getValues();
    for (int i = 0; static_cast<std::size_t>(i) < values.size() && element->getParameter(i); ++i)
        *element->getParameter(i) = values[static_cast<std::size_t>(i)];
    std::string name = dialog.getName();
    w.Path->insertMatrix(element, at);
    // Named only once in the path: a new element's name is empty, so the
    // search cannot match the element itself.
    if (name.empty() || w.Path->getElement(name))
        name = w.Path->generateUniqueName(element->getTypeString());
    element->setName(name);
    insertListEntry(element, at);
    updateButtons();
}

void ElementEditor::removeElement()
{
    const int selected = w.elementList->GetSelection();
    if (selected == wxNOT_FOUND || !w.Path || selected >= w.Path->getElements())
        return;
    // The table was built for the element about to go: nothing may write
    // into it or read it from now on.
    w.CurrentMatrix = nullptr;
    w.Path->removeMatrix(selected);
    stability.populateChoices();
    refreshList();
    const bool wasWriting = w.writingElement;
    w.writingElement = true;
    fillTable();
    w.writingElement = wasWriting;
    w.pathChanged();
}

void ElementEditor::elementSelected()
{
    refreshTable();
    updateButtons();
}

void ElementEditor::moveElement(int step)
{
    const int selected = w.elementList->GetSelection();
    if (selected == wxNOT_FOUND || !w.Path)
        return;
    const int target = selected + step;
    if (target < 0 || target >= w.Path->getElements() || selected >= w.Path->getElements())
        return;
    if (step < 0)
        w.Path->moveElementUp(selected);
    else
        w.Path->moveElementDown(selected);
    refreshList();
    w.elementList->SetSelection(target);
    // Refilled, the list scrolls back to its top; the element being moved
    // must stay where the user can see it and click it again.
    w.elementList->EnsureVisible(target);
    updateButtons();
    w.pathChanged();
    // CurrentMatrix is still the moved element, so the table goes back into
    // it and is rebuilt for it.
    refreshTable();
}

void ElementEditor::renameElement()
{
    const int selected = w.elementList->GetSelection();
    if (selected == wxNOT_FOUND || !w.Path || selected >= w.Path->getElements())
        return;
    MatrixGenerator* element = w.Path->getElement(static_cast<unsigned int>(selected));
    const std::string was = element->getName();
    wxTextEntryDialog ask(&w.frame, "New name:", "Rename Element", wxString::FromUTF8(was.c_str()));
    if (ask.ShowModal() != wxID_OK)
        return;
    wxString typed = ask.GetValue();
    typed.Trim(true).Trim(false);
    const std::string name(typed.utf8_str());
    if (name == was)
        return;
    // The document's rule, so that the window refuses what a script is
    // refused; the element is renamed in place, which keeps the map.
    Setup design = Setup::fromPath(*w.Path);
    std::string why;
    if (!DesignCommand(DesignCommand::RenameElement{static_cast<std::size_t>(selected), name})
             .applyTo(design, &why)) {
        wxMessageBox(wxString::FromUTF8(sentence(why).c_str()), "Rename Element",
                     wxOK | wxICON_INFORMATION, &w.frame);
        return;
    }
    element->rename(name);
    stability.elementRenamed(was, name);
    refreshList();
    w.elementList->SetSelection(selected);
    w.elementList->EnsureVisible(selected);
    updateButtons();
    stability.populateChoices();
    w.pathChanged();
}

void ElementEditor::fillTable()
{
    wxGrid* table = w.elementDataTable;
    const int rows = table->GetNumberRows();
    if (rows > 0)
        table->DeleteRows(0, rows);
    valueTexts.clear();
    valueEdited.clear();
    refusals.clear();
    MatrixGenerator* element = w.CurrentMatrix;
    if (!element)
        return;
    for (int i = 0;; ++i) {
        const double* value = element->getParameter(i);
        if (!value)
            break;
        const wxString text = wxString::FromUTF8(numbertext::formatFixed(*value).c_str());
        table->AppendRows(1);
        table->SetCellValue(i, 0, wxString::FromUTF8(element->getParameterName(i).c_str()));
        table->SetCellValue(i, 1, text);
        table->SetCellValue(i, 2, wxString::FromUTF8(element->getParameterUnit(i).c_str()));
        // Nothing reads names and units back: typing there would be lost.
        table->SetReadOnly(i, 0);
        table->SetReadOnly(i, 2);
        valueTexts.push_back(text);
        valueEdited.push_back(false);
    }
}

void ElementEditor::writeBack()
{
    MatrixGenerator* element = w.CurrentMatrix;
    if (!element)
        return;
    const int rows = w.elementDataTable->GetNumberRows();
    for (int i = 0; i < rows; ++i) {
        double* parameter = element->getParameter(i);
        if (!parameter)
            continue;
        const wxString text = w.elementDataTable->GetCellValue(i, 1);
        // The table shows values rounded to six decimals; reading back an
        // untouched cell would replace the exact value (1e-7 would become 0).
        // Unless the element changed the value itself (a curved interface
        // zeroes its smaller tilt): then the table shows what the user set,
        // and that goes back, or element and table would silently differ.
        const std::size_t row = static_cast<std::size_t>(i);
        if (row < valueTexts.size() && !valueEdited[row] && text == valueTexts[row]
            && wxString::FromUTF8(numbertext::formatFixed(*parameter).c_str()) == text)
            continue;
        // Only a cell that is wholly a number counts: "1,5" read as 1 or
        // "abc" as 0 would change the design behind the user's back.
        wxString trimmed = text;
        trimmed.Trim(true).Trim(false);
        const std::string typed(trimmed.utf8_str());
        double value = 0.0;
        std::string why = numbertext::parseWholeNumber(typed, value)
                              ? parameterdomain::refusal(element->getType(),
                                                         element->getParameterName(i), value)
                              : notANumber(typed);
        if (why.empty()) {
            *parameter = value;
            markRefused(i, wxString());
        } else {
            why += " The value stays " + numbertext::formatShortest(*parameter) + ".";
            markRefused(i, wxString::FromUTF8(why.c_str()));
        }
    }
}

void ElementEditor::refreshTable()
{
    if (w.writingElement)
        return;
    // A click into the list changes the selection before the grid closes an
    // open cell editor, so the value being typed is not in its cell yet and
    // would be lost. Committed here as leaving the cell would: stored, and
    // the results follow.
    if (w.elementDataTable->IsCellEditControlEnabled())
        w.elementDataTable->DisableCellEditControl();
    w.writingElement = true;
    writeBack();
    showSelected();
    w.writingElement = false;
}

void ElementEditor::showSelected()
{
    const int selected = w.elementList->GetSelection();
    w.CurrentMatrix = (w.Path && selected != wxNOT_FOUND)
                          ? w.Path->getElement(static_cast<unsigned int>(selected))
                          : nullptr;
    fillTable();
}

void ElementEditor::valuesSetElsewhere()
{
    // The table must show the new values before refreshTable writes it back
    // into CurrentMatrix, or the old ones would return.
    const bool wasWriting = w.writingElement;
    w.writingElement = true;
    showSelected();
    w.writingElement = wasWriting;
    refreshTable();
}

void ElementEditor::fitLowScreen()
{
    // The list's column gives the button row a sixth of its height, so the
    // row's minimum made the list's minimum six times as tall and squeezed
    // the property table to one row on a low screen.
    wxSizer* listColumn = w.elementList->GetContainingSizer();
    if (wxSizerItem* buttons =
            listColumn ? listColumn->GetItem(w.AddButton->GetContainingSizer()) : nullptr)
        buttons->SetProportion(0);
}

void ElementEditor::commitCellEdit()
{
    if (w.elementDataTable->IsCellEditControlEnabled())
        w.elementDataTable->DisableCellEditControl();
}

void ElementEditor::valueChanged(int row, int column)
{
    // Remembered even while the program rewrites the table, so that the
    // next write-back reads the typed text whatever it looks like.
    if (column == 1 && row >= 0 && static_cast<std::size_t>(row) < valueEdited.size())
        valueEdited[static_cast<std::size_t>(row)] = true;
    if (w.writingElement)
        return;
    w.writingElement = true;
    writeBack();
    w.pathChanged();
    if (w.Path && w.Path->getConfiguration() != BeamPath::open)
        stability.populateChoices();
    w.writingElement = false;
}
