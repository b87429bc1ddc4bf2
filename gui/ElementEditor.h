// The element list with its four buttons and the property table of the
// selected element.
//
// Works on the window's Path, CurrentMatrix and writingElement and on
// elementList, the buttons and elementDataTable. The table keeps, per row,
// the Value text it last wrote, so that a write-back can tell an edit from
// a value shown rounded to six decimals.
#ifndef QUON_GUI_ELEMENTEDITOR_H
#define QUON_GUI_ELEMENTEDITOR_H

#include <wx/wx.h>

#include <vector>

class MainWindow;
class MatrixGenerator;

class ElementEditor {
public:
    explicit ElementEditor(MainWindow& window);

    void addElement();
    void removeElement();
    void elementSelected();
    void moveElement(int step);  // -1 up, +1 down
    void valueChanged(int row, int column);

    void refreshList();
    // Stores the table into CurrentMatrix, then shows the selected element.
    void refreshTable();
    // The table's rows for CurrentMatrix (none when it is null).
    void fillTable();

private:
    MainWindow& w;
    // Value texts as last written per table row, and whether the user has
    // edited that row's Value cell since.
    std::vector<wxString> valueTexts;
    std::vector<bool> valueEdited;

    // Stores the Value cells the user has changed into CurrentMatrix; a cell
    // still showing the text the program wrote leaves the exact value alone.
    void writeBack();
    void insertListEntry(MatrixGenerator* element, int position);
};

#endif  // QUON_GUI_ELEMENTEDITOR_H
