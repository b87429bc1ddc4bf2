// The element list with its four buttons and the property table of the
// selected element.
//
// Works on the window's Path, CurrentMatrix and writingElement and on
// elementList, the buttons and elementDataTable; the diagram's axis lists
// follow the parameters it adds, removes and renames. The table keeps, per row,
// the Value text it last wrote, so that a write-back can tell an edit from
// a value shown rounded to six decimals.
#ifndef QUON_GUI_VIEWS_ELEMENTEDITOR_H
#define QUON_GUI_VIEWS_ELEMENTEDITOR_H

#include <wx/wx.h>
#include <wx/grid.h>

#include <vector>

struct WindowParts;
class MatrixGenerator;
class StabilityView;

class ElementEditor {
public:
    // Made before the window's controls exist: connect() once they do,
    // with the command that renames the selected element (F2, the list's
    // context menu).
    ElementEditor(WindowParts& window, StabilityView& stability);
    void connect(int renameCommand);
    // Makes the list, its buttons and the property table and puts them
    // into the window's editing column.
    void create(wxSizer* column);

    void addElement();
    void removeElement();
    void elementSelected();
    void moveElement(int step);  // -1 up, +1 down
    // Asks for a new name of the selected element and gives it, unless the
    // path refuses it (empty, or another element's); the refusal is shown.
    void renameElement();
    void valueChanged(int row, int column);
    // Stores a Value still open in the cell editor, as leaving the cell
    // would, so that a command that saves, exports or drops the design
    // sees it.
    void commitCellEdit();

    void refreshList();
    // Remove, Up and Down act on the selected element: enabled only while
    // there is one.
    void updateButtons();
    // Stores the table into CurrentMatrix, then shows the selected element.
    void refreshTable();
    // The table's rows for CurrentMatrix (none when it is null).
    void fillTable();
    // The selected element's parameters were set outside the table (a click
    // into the stability diagram): the table shows them.
    void valuesSetElsewhere();
    // On a screen lower than the window wants: the button row keeps its own
    // height and the list takes the rest.
    void fitLowScreen();

    // The tooltip of a Value cell whose text was refused: why, and the
    // value the parameter kept ("\"1,5\" is not a number: decimals take a
    // point. The value stays 100."); empty for other cells.
    wxString valueTooltip(int row) const;

private:
    WindowParts& w;
    StabilityView& stability;
    int renameId = wxID_NONE;
    // Per row, why the Value cell's text was refused; empty when it was not.
    std::vector<wxString> refusals;
    // Value texts as last written per table row, and whether the user has
    // edited that row's Value cell since.
    std::vector<wxString> valueTexts;
    std::vector<bool> valueEdited;

    // Stores the Value cells the user has changed into CurrentMatrix; a cell
    // still showing the text the program wrote leaves the exact value alone,
    // and one that is not wholly a number the kind can take is refused: the
    // parameter keeps its value and the cell keeps the text, marked.
    void writeBack();
    // CurrentMatrix becomes the selected element (none without a
    // selection), and the table shows it.
    void showSelected();
    void insertListEntry(MatrixGenerator* element, int position);
    // Marks a Value cell refused for `why`, or unmarks it when empty.
    void markRefused(int row, const wxString& why);
    // Only the Value column takes input: a cursor moving onto a name or a
    // unit goes to the Value of that row, or of the next or previous row
    // when it came along the row (Tab, Shift+Tab).
    void onSelectCell(wxGridEvent& event);
    // F2 in the list renames, as a double click and the list's context
    // menu do.
    void onListKey(wxKeyEvent& event);
    void onListContextMenu(wxContextMenuEvent& event);
    void onGridMotion(wxMouseEvent& event);
};

#endif  // QUON_GUI_VIEWS_ELEMENTEDITOR_H
