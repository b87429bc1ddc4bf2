/*
 * Runs the main window: it builds the controls, lets the user edit a beam path, and shows the
 * beam, the system matrix and a stability map for it. An edit changes Path first; testStability
 * then recomputes the results and writes them into text fields, and each write sends an event that
 * leads back into plotBeam, which samples the beam and redraws. Both pictures are kept in bitmaps
 * that rePaint copies to their panels. While writingElement is set, the table handlers ignore
 * changes the program makes itself. List rows and stability axes refer to path elements by
 * position, so they have to be brought up to date whenever elements are added, moved or removed.
 */
#include "gui/MainWindow.h"

#include "gui/About.h"
#include "gui/AddElement.h"
#include "gui/diagramgeometry.h"
#include "gui/numbertext.h"
#include "gui/plotgeometry.h"
#include "lib/beampath.h"
#include "lib/propagation.h"
#include "lib/q.h"
#include "lib/stability.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

// The order matters: for one event type the first matching entry wins.
// Entry 20 (any identifier) takes every text change except those of the
// wavelength field and InnitialWXText, so the entries behind it for 556 and
// any are never reached; they are kept so that the table reads as designed.
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
    EVT_MENU(510, MainWindow::saveImage)
    EVT_MENU(511, MainWindow::saveData)
    EVT_MENU(512, MainWindow::saveSetup)
    EVT_MENU(513, MainWindow::exitProgram)
    EVT_MENU(520, MainWindow::refreshPlots)
    EVT_MENU(521, MainWindow::preferences)
    EVT_MENU(530, MainWindow::manual)
    EVT_MENU(531, MainWindow::whatIsThis)
    EVT_MENU(532, MainWindow::about)
    EVT_MENU(540, MainWindow::writeBpath)
    EVT_LISTBOX(3, MainWindow::elementSelected)
    EVT_BUTTON(1, MainWindow::addElement)
    EVT_BUTTON(2, MainWindow::removeElement)
    EVT_BUTTON(31, MainWindow::elementUp)
    EVT_BUTTON(32, MainWindow::elementDown)
    EVT_GRID_CMD_CELL_CHANGED(4, MainWindow::elementDataChanged)
    EVT_RADIOBOX(wxID_ANY, MainWindow::configurationChanged)
    EVT_TEXT(30, MainWindow::checkWavelength)
    EVT_TEXT(555, MainWindow::checkInitBeam)
    EVT_TEXT(wxID_ANY, MainWindow::checkInitBeam)
    EVT_TEXT(556, MainWindow::checkInitBeam)
    EVT_TEXT(wxID_ANY, MainWindow::checkInitBeam)
    EVT_CHOICE(7, MainWindow::stabilityAxisSelected)
    EVT_CHOICE(6, MainWindow::stabilityAxisSelected)
    EVT_BUTTON(7, MainWindow::generateStabilityDiagram)
    EVT_PAINT(MainWindow::rePaint)
wxEND_EVENT_TABLE()

MainWindow::MainWindow(wxWindow* parent, int id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long /*style*/)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE),
      stabilityAxesX(),
      stabilityAxesY()
{
    // The child windows are created with this frame or panel_2 as parent, so the toolkit destroys
    // them with the frame and the destructor deletes none of them.
    panel_2 = new wxPanel(this, wxID_ANY);

    frame_1_menubar = new wxMenuBar();
    // Appending a menu to the bar, and the bar to the frame, hands over ownership. The numbers
    // given to the entries are the link to their handlers in the event table, so both places have
    // to change together.
    wxMenu* fileMenu = new wxMenu();
    fileMenu->Append(510, "Save Plot Image ...", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(511, "Save Plot Data ...", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(512, "Save Setup ...", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(513, "Exit", wxEmptyString, wxITEM_NORMAL);
    frame_1_menubar->Append(fileMenu, "File");
    wxMenu* editMenu = new wxMenu();
    editMenu->Append(520, "Refresh Plots", wxEmptyString, wxITEM_NORMAL);
    editMenu->Append(521, "Preferences ...", wxEmptyString, wxITEM_NORMAL);
    frame_1_menubar->Append(editMenu, "Edit");
    wxMenu* helpMenu = new wxMenu();
    helpMenu->Append(530, "Manual ...", wxEmptyString, wxITEM_NORMAL);
    helpMenu->Append(531, "What is this ...", wxEmptyString, wxITEM_NORMAL);
    helpMenu->Append(532, "About ...", wxEmptyString, wxITEM_NORMAL);
    frame_1_menubar->Append(helpMenu, "Help");
    wxMenu* debugMenu = new wxMenu();
    debugMenu->Append(540, "Write BPath", wxEmptyString, wxITEM_NORMAL);
    frame_1_menubar->Append(debugMenu, "Debug");
    SetMenuBar(frame_1_menubar);

    label_3 = new wxStaticText(this, wxID_ANY, "Beam Propagation Plot");
    // The plot is scaled to the panel, so a new size invalidates all of it;
    // wxFULL_REPAINT_ON_RESIZE asks for the whole area rather than just the newly exposed strip.
    beamPlotPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SUNKEN | wxBORDER_DOUBLE | wxTAB_TRAVERSAL
                                    | wxFULL_REPAINT_ON_RESIZE);
    label_4 = new wxStaticText(this, wxID_ANY, "Optical Element List");
    elementList = new wxListBox(this, 3, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE);
    AddButton = new wxButton(this, 1, "Add Element");
    RemoveButton = new wxButton(this, 2, "Remove Element");
    UpButton = new wxButton(this, 31, "Up");
    DownButton = new wxButton(this, 32, "Down");
    label_5 = new wxStaticText(this, wxID_ANY, "Optical Element Properties",
                               wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    elementDataTable = new wxGrid(this, 4, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    label_11 = new wxStaticText(this, wxID_ANY, "Cavity Properties");
    // The order of these texts is what configurationChanged relies on when it turns the selected
    // index into a configuration.
    const wxString configurationChoices[] = {"Linear", "Ring", "Open"};
    ConfigurationChoice = new wxRadioBox(panel_2, wxID_ANY, "Configuration",
                                         wxDefaultPosition, wxDefaultSize, 3,
                                         configurationChoices, 0, wxRA_SPECIFY_ROWS);
    label_8 = new wxStaticText(this, wxID_ANY, "Wavelength (micron):");
    WavelengthText = new wxTextCtrl(this, 30, "1");
    label_17 = new wxStaticText(this, wxID_ANY, "Parameter");
    label_15 = new wxStaticText(this, wxID_ANY, "Axis x");
    label_16 = new wxStaticText(this, wxID_ANY, "Axis y");
    label_9 = new wxStaticText(this, wxID_ANY, "Innitial w (mm):");
    InnitialWXText = new wxTextCtrl(this, 555, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY);
    InnitialWYText = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    label_10 = new wxStaticText(this, wxID_ANY, "Innitial R (mm):");
    InnitialRXText = new wxTextCtrl(this, 556, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_READONLY);
    InnitialRYText = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    label_2 = new wxStaticText(this, wxID_ANY, "System Matrix: ");
    textSystemMatrixAX = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixBX = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixCX = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixDX = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixAY = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixBY = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixCY = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    textSystemMatrixDY = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxTE_READONLY);
    label_12 = new wxStaticText(this, wxID_ANY, "Stability Diagram");
    stabilityDiagramPanel = new wxPanel(this, 8, wxDefaultPosition, wxDefaultSize,
                                        wxBORDER_SUNKEN | wxBORDER_DOUBLE);
    label_6 = new wxStaticText(this, wxID_ANY, "x Axis Parameter:");
    StabilityXChoice = new wxChoice(this, 7);
    label_13 = new wxStaticText(this, wxID_ANY, "x Range (%):");
    StabilityXRange = new wxSpinCtrl(this, wxID_ANY, "10", wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0, 100, 10);
    label_7 = new wxStaticText(this, wxID_ANY, "y Axis Parameter:", wxDefaultPosition,
                               wxDefaultSize, wxALIGN_CENTRE);
    StabilityYChoice = new wxChoice(this, 6);
    label_14 = new wxStaticText(this, wxID_ANY, "y Range (%):", wxDefaultPosition,
                                wxDefaultSize, wxALIGN_RIGHT);
    StabilityYRange = new wxSpinCtrl(this, wxID_ANY, "10", wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0, 100, 10);
    // This button shares the identifier 7 with StabilityXChoice. The event table tells them apart
    // by event type, a button click here and a choice there.
    generateStabilityButton = new wxButton(this, 7, "Generate Stability Diagram");

    // The grid and the minimum sizes must exist before do_layout, since the sizers read them when
    // they compute the first arrangement.
    set_properties();
    do_layout();
    SetMinSize(wxSize(1000, 600));

    // 0.001 mm is the 1 micrometre that WavelengthText shows.
    Q::setDefaultLambda(0.001);
    // The window owns both objects. The propagation is given the path once, here; later edits
    // change the elements of this same object and never put another path in its place.
    Path = new BeamPath();
    BeamPropagation = new Propagation();
    BeamPropagation->setBeamPath(Path);
    CurrentMatrix = nullptr;
    degeneratePath = false;
    writingElement = false;
    stablePath = false;
    populatingStability = false;
    StabilityDiagram = nullptr;
    // Mouse events do not travel up to the parent window as command events do, so the frame's
    // event table would not see a click on the panel. It is bound on the panel itself.
    stabilityDiagramPanel->Bind(wxEVT_LEFT_DOWN, &MainWindow::windowClicked, this);
    // The pair (-1, -1) stands for no axis: stabilityAxisParameter returns null for negative
    // positions, so a click cannot write anything before a map has been made.
    stabilityXChoice = stabilityAxis(-1, -1);
    stabilityYChoice = stabilityAxis(-1, -1);
    BeamPlotBitmap = nullptr;
    StabilityDiagramBitmap = nullptr;
    stabilityDiagramOutdated = false;
}

MainWindow::~MainWindow()
{
    delete Path;  // deletes its elements
    Path = nullptr;
    // This pointed at an element inside Path, which is gone by now, so it is cleared and not
    // deleted.
    CurrentMatrix = nullptr;
    delete BeamPropagation;
    BeamPropagation = nullptr;
    stabilityAxesX.clear();
    stabilityAxesY.clear();
    // The map and both bitmaps may never have been created or may have been dropped earlier;
    // deleting a null pointer does nothing, so no checks are needed.
    delete StabilityDiagram;
    StabilityDiagram = nullptr;
    delete StabilityDiagramBitmap;
    StabilityDiagramBitmap = nullptr;
    delete BeamPlotBitmap;
    BeamPlotBitmap = nullptr;
}

void MainWindow::set_properties()
{
    SetTitle("Quon - Gaussian Beam Propagation Calculator");
    SetSize(wxSize(1030, 940));
    // Nothing is selected at the start. elementSelected enables the three buttons, and no code
    // disables them again, so their handlers check the selection themselves.
    RemoveButton->Enable(false);
    UpButton->Enable(false);
    DownButton->Enable(false);
    // CreateGrid has to come before the column labels and before the first row is appended. The
    // grid starts with no rows because fillElementDataTable adds one for each parameter of the
    // selected element.
    elementDataTable->CreateGrid(0, 3, wxGrid::wxGridSelectCells);
    elementDataTable->SetSelectionMode(wxGrid::wxGridSelectRows);
    elementDataTable->SetColLabelValue(0, "Name");
    elementDataTable->SetColLabelValue(1, "Value");
    elementDataTable->SetColLabelValue(2, "Unit");
    // Index 0 is "Linear", which configurationChanged translates to BeamPath::cavity. Selecting it
    // from code sends no event, so that handler does not run here.
    ConfigurationChoice->SetSelection(0);
    panel_2->SetMinSize(wxSize(150, 170));
    label_17->SetMinSize(wxSize(90, 20));
    label_15->SetMinSize(wxSize(80, 14));
    textSystemMatrixAX->SetMinSize(wxSize(40, 20));
    textSystemMatrixBX->SetMinSize(wxSize(40, 20));
    textSystemMatrixCX->SetMinSize(wxSize(40, 20));
    textSystemMatrixDX->SetMinSize(wxSize(40, 20));
    textSystemMatrixAY->SetMinSize(wxSize(40, 20));
    textSystemMatrixBY->SetMinSize(wxSize(40, 20));
    textSystemMatrixCY->SetMinSize(wxSize(40, 20));
    textSystemMatrixDY->SetMinSize(wxSize(40, 20));
}

// Beam plot on top (a third of the spare height); below it the editing
// column and the stability column share the spare width 2 : 3.
void MainWindow::do_layout()
{
    // The sizers form one tree with sizer_2 at its root. Adding a sizer to another passes
    // ownership along, and SetSizer at the end gives the whole tree to the frame, so none is
    // deleted by hand.
    wxBoxSizer* sizer_2 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_17 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_9 = new wxBoxSizer(wxVERTICAL);
    wxGridSizer* grid_sizer_2 = new wxGridSizer(3, 4, 0, 0);
    wxBoxSizer* sizer_8 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_10 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_11 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_12 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_16 = new wxBoxSizer(wxHORIZONTAL);
    wxGridSizer* grid_sizer_3 = new wxGridSizer(2, 2, 0, 0);
    wxGridSizer* grid_sizer_1 = new wxGridSizer(2, 2, 0, 0);
    wxBoxSizer* sizer_15 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_14 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_18 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_13 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_3 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_4 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_5 = new wxBoxSizer(wxHORIZONTAL);

    sizer_2->Add(label_3, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    sizer_2->Add(beamPlotPanel, 1, wxEXPAND | wxALL, 0);

    sizer_10->Add(label_4, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    // The list and the row of buttons share the column's height 5 : 1, so 180 pixels would split
    // into 150 and 30.
    sizer_4->Add(elementList, 5, wxEXPAND, 0);
    sizer_5->Add(AddButton, 2, wxEXPAND, 0);
    sizer_5->Add(RemoveButton, 2, wxEXPAND, 0);
    sizer_5->Add(UpButton, 0, 0, 0);
    sizer_5->Add(DownButton, 0, 0, 0);
    sizer_4->Add(sizer_5, 1, wxEXPAND, 0);
    sizer_10->Add(sizer_4, 1, wxEXPAND, 0);
    sizer_10->Add(label_5, 0, wxALIGN_CENTER_HORIZONTAL | wxFIXED_MINSIZE, 1);
    sizer_10->Add(elementDataTable, 1, wxEXPAND, 0);
    sizer_10->Add(label_11, 0, wxALIGN_CENTER_HORIZONTAL, 0);

    sizer_3->Add(ConfigurationChoice, 0, 0, 0);
    // The radio box is a child of panel_2 and not of the frame, so it needs a sizer set on that
    // panel; the frame's own tree then places the panel as a single item.
    panel_2->SetSizer(sizer_3);
    sizer_11->Add(panel_2, 0, 0, 0);

    sizer_13->Add(label_8, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_13->Add(WavelengthText, 0, wxEXPAND, 0);
    sizer_12->Add(sizer_13, 0, wxEXPAND, 0);
    sizer_18->Add(label_17, 0, wxEXPAND, 0);
    sizer_18->Add(label_15, 0, 0, 0);
    sizer_18->Add(label_16, 0, wxEXPAND, 0);
    sizer_12->Add(sizer_18, 1, wxEXPAND, 0);
    sizer_14->Add(label_9, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_14->Add(InnitialWXText, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_14->Add(InnitialWYText, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_12->Add(sizer_14, 2, wxEXPAND, 0);
    sizer_15->Add(label_10, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_15->Add(InnitialRXText, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_15->Add(InnitialRYText, 0, wxALIGN_CENTER_VERTICAL, 0);
    sizer_12->Add(sizer_15, 2, wxEXPAND, 0);
    sizer_16->Add(label_2, 0, 0, 0);
    // A grid sizer fills row by row, so this order puts A and B above C and D, the way the matrix
    // is written. The y plane below follows the same order.
    grid_sizer_1->Add(textSystemMatrixAX, 0, 0, 0);
    grid_sizer_1->Add(textSystemMatrixBX, 0, 0, 0);
    grid_sizer_1->Add(textSystemMatrixCX, 0, 0, 0);
    grid_sizer_1->Add(textSystemMatrixDX, 0, 0, 0);
    sizer_16->Add(grid_sizer_1, 1, wxEXPAND, 0);
    grid_sizer_3->Add(textSystemMatrixAY, 0, 0, 0);
    grid_sizer_3->Add(textSystemMatrixBY, 0, 0, 0);
    grid_sizer_3->Add(textSystemMatrixCY, 0, 0, 0);
    grid_sizer_3->Add(textSystemMatrixDY, 0, 0, 0);
    sizer_16->Add(grid_sizer_3, 1, wxEXPAND, 0);
    sizer_12->Add(sizer_16, 3, wxEXPAND, 0);
    sizer_11->Add(sizer_12, 1, wxEXPAND, 0);
    sizer_10->Add(sizer_11, 1, 0, 0);
    sizer_8->Add(sizer_10, 1, wxEXPAND, 0);
    sizer_17->Add(sizer_8, 2, wxEXPAND, 0);

    sizer_9->Add(label_12, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    sizer_9->Add(stabilityDiagramPanel, 2, wxEXPAND, 0);
    grid_sizer_2->Add(label_6, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    grid_sizer_2->Add(StabilityXChoice, 0, wxEXPAND, 0);
    grid_sizer_2->Add(label_13, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    grid_sizer_2->Add(StabilityXRange, 0, 0, 0);
    grid_sizer_2->Add(label_7, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    grid_sizer_2->Add(StabilityYChoice, 0, wxEXPAND, 0);
    grid_sizer_2->Add(label_14, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    grid_sizer_2->Add(StabilityYRange, 0, 0, 0);
    sizer_9->Add(grid_sizer_2, 0, wxEXPAND, 0);
    // Centring on top of wxEXPAND changes nothing in a vertical box sizer
    // (the button spans the column either way), and the toolkit rejects that
    // combination with an assertion, so only the expansion is asked for.
    sizer_9->Add(generateStabilityButton, 0, wxEXPAND, 0);
    sizer_17->Add(sizer_9, 3, wxEXPAND, 0);
    sizer_2->Add(sizer_17, 2, wxEXPAND, 0);

    // SetSizer alone moves nothing; Layout then computes the positions for the size set in
    // set_properties.
    SetSizer(sizer_2);
    Layout();
}

// ---------------------------------------------------------------------------
// Element list editing
// ---------------------------------------------------------------------------

namespace {

// Gives "name(type)", so an element named M1 of type Mirror would read "M1(Mirror)". The name has
// to be set before this is called, or the text starts with the bracket.
wxString elementListEntry(const MatrixGenerator& element)
{
    return wxString::FromUTF8((element.getName() + "(" + element.getTypeString() + ")").c_str());
}

}  // namespace

// Rebuilds the list from the path in path order. Clear also drops the selection, so a caller that
// wants an element to stay selected has to select it again afterwards. The earlier value of
// writingElement is put back instead of false, which lets a caller hold the flag across this call.
void MainWindow::refreshElementList()
{
    const bool wasWriting = writingElement;
    writingElement = true;
    elementList->Clear();
    if (Path) {
        for (int i = 0; i < Path->getElements(); ++i) {
            if (const MatrixGenerator* element = Path->getElement(i)) {
                elementList->Append(elementListEntry(*element));
            }
        }
    }
    writingElement = wasWriting;
}

// Keeps the position within what the list accepts: in a list of three entries, 5 becomes 3 and
// appends, and -1 becomes 0.
void MainWindow::insertListEntry(MatrixGenerator* element, int position)
{
    const int count = static_cast<int>(elementList->GetCount());
    position = position < 0 ? 0 : (position > count ? count : position);
    elementList->Insert(elementListEntry(*element), position);
}

void MainWindow::addElement(wxCommandEvent& /*event*/)
{
    {
        // The dialog lives in the inner block, so it is destroyed before testStability recomputes
        // and redraws. A modal result of 1 means "Ok"; any other result leaves the path as it was.
        AddElement dialog(this, wxID_ANY, wxEmptyString);
        if (dialog.ShowModal() == 1 && Path) {
            const int position = dialog.getPosition();
            // Read before the element exists; "after selected" with nothing
            // selected (-1) thus inserts first.
            const int selected = elementList->GetSelection();
            const int kind = dialog.getSelection();
            // A position outside 0 to 2, such as -1 for no choice, adds nothing and creates no
            // element that would then need an owner.
            if (position >= 0 && position <= 2) {
                MatrixGenerator* element =
                    MatrixGenerator::generate(static_cast<MatrixGenerator::type>(kind));
                if (!element) {
                    // The catalogue lists kinds it cannot build yet ("Custom
                    // Element"); the path must never hold a null element.
                    const std::string name =
                        MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(kind));
                    wxMessageBox("Elements of the kind \"" + wxString::FromUTF8(name.c_str())
                                     + "\" cannot be added yet.",
                                 "Add Element", wxOK | wxICON_INFORMATION, this);
                } else if (position == 0) {
                    *Path << element;
                    // Named only once in the path: a new element's name is
                    // empty, so the search cannot match the element itself.
                    element->setName(Path->generateUniqueName(element->getTypeString()));
                    // The entry is made after the naming because its text contains the name.
                    elementList->Append(elementListEntry(*element));
                } else {
                    // Position 1 inserts at the front; position 2 inserts behind the selection, so
                    // with entry 3 selected the new element gets index 4. The same index goes to
                    // the path and to the list, which keeps row and element number equal.
                    const int at = position == 1 ? 0 : selected + 1;
                    Path->insertMatrix(element, at);
                    element->setName(Path->generateUniqueName(element->getTypeString()));
                    insertListEntry(element, at);
                }
            }
        }
    }
    // Reached after a cancelled dialog too; the results are then recomputed from the unchanged
    // path.
    testStability();
}

void MainWindow::removeElement(wxCommandEvent& /*event*/)
{
    const int selected = elementList->GetSelection();
    // The selection is checked against the path as well as for being present, because the row
    // number is used directly as the element number.
    if (selected == wxNOT_FOUND || !Path || selected >= Path->getElements()) {
        return;
    }
    Path->removeMatrix(selected);
    // Removal shifts the positions behind it: after element 1 of four is taken out, the former
    // element 2 is number 1. The axis lists store such positions and are therefore rebuilt now.
    populateStabilityChoice();
    // The table was built for the destroyed element: no write-back into it.
    CurrentMatrix = nullptr;
    refreshElementList();
    const bool wasWriting = writingElement;
    writingElement = true;
    // With CurrentMatrix null this empties the table, matching the list, which has no selection
    // after its rebuild.
    fillElementDataTable();
    writingElement = wasWriting;
    testStability();
}

void MainWindow::elementSelected(wxCommandEvent& /*event*/)
{
    // Runs on the new selection while CurrentMatrix is still the element shown before, which is
    // how pending edits reach their owner.
    refreshElementDataTable();
    RemoveButton->Enable(true);
    UpButton->Enable(true);
    DownButton->Enable(true);
}

void MainWindow::elementUp(wxCommandEvent& /*event*/)
{
    const int selected = elementList->GetSelection();
    // The test for less than 1 covers both no selection (-1) and the first element, which has
    // nowhere to go.
    if (selected < 1 || !Path || selected >= Path->getElements()) {
        return;
    }
    Path->moveElementUp(selected);
    refreshElementList();
    // The rebuild has lost the selection, and refreshElementDataTable below reads it to decide
    // which element to show. It must therefore follow the moved element before that call.
    elementList->SetSelection(selected - 1);
    testStability();
    // CurrentMatrix is still the moved element, so the table goes back into
    // it and is rebuilt for it.
    refreshElementDataTable();
}

void MainWindow::elementDown(wxCommandEvent& /*event*/)
{
    const int selected = elementList->GetSelection();
    // The last element cannot move down: with three elements, index 2 is refused because 2 >= 3 -
    // 1.
    if (selected == wxNOT_FOUND || !Path || selected >= Path->getElements() - 1) {
        return;
    }
    Path->moveElementDown(selected);
    refreshElementList();
    // The moved element is now one row further down; selecting that row keeps the table on the
    // same element.
    elementList->SetSelection(selected + 1);
    testStability();
    refreshElementDataTable();
}

// ---------------------------------------------------------------------------
// Element properties and cavity settings
// ---------------------------------------------------------------------------

void MainWindow::fillElementDataTable()
{
    // Starts again from an empty table so that row i is parameter i of CurrentMatrix. The two
    // per-row vectors are emptied and refilled in step with the rows, which writeBackElementData
    // relies on.
    const int rows = elementDataTable->GetNumberRows();
    if (rows > 0) {
        elementDataTable->DeleteRows(0, rows);
    }
    elementValueTexts.clear();
    elementValueEdited.clear();
    if (!CurrentMatrix) {
        return;
    }
    // There is no parameter count to ask for: getParameter returning null marks the end. An
    // element without parameters leaves the table empty.
    for (int i = 0;; ++i) {
        const double* value = CurrentMatrix->getParameter(i);
        if (!value) {
            break;
        }
        const wxString text = wxString::FromUTF8(numbertext::formatFixed(*value).c_str());
        elementDataTable->AppendRows(1);
        elementDataTable->SetCellValue(i, 0, wxString::FromUTF8(CurrentMatrix->getParameterName(i).c_str()));
        elementDataTable->SetCellValue(i, 1, text);
        elementDataTable->SetCellValue(i, 2, wxString::FromUTF8(CurrentMatrix->getParameterUnit(i).c_str()));
        // Stores the very string put into the cell, so a later comparison of texts is enough to
        // recognise an untouched value.
        elementValueTexts.push_back(text);
        elementValueEdited.push_back(false);
    }
}

// Copies Value cells into CurrentMatrix, skipping those that still show what was written. A
// parameter of 1e-7 appears as "0.000000" and is left alone while untouched; if the user types
// "0.000000" over it, the edited flag is set and the parameter does become 0. The flags stay set
// until the table is filled again.
void MainWindow::writeBackElementData()
{
    if (!CurrentMatrix) {
        return;
    }
    const int rows = elementDataTable->GetNumberRows();
    for (int i = 0; i < rows; ++i) {
        // Points into the element, so the assignment at the end of the loop changes the path
        // directly. A row without a parameter behind it is passed over.
        double* parameter = CurrentMatrix->getParameter(i);
        if (!parameter) {
            continue;
        }
        const wxString text = elementDataTable->GetCellValue(i, 1);
        // The table shows values rounded to six decimals; reading back an
        // untouched cell would replace the exact value (1e-7 would become 0).
        // Unless the element changed the value itself (a curved interface
        // zeroes its smaller tilt): then the table shows what the user set,
        // and that goes back, or element and table would silently differ.
        const std::size_t row = static_cast<std::size_t>(i);
        if (row < elementValueTexts.size() && !elementValueEdited[row]
            && text == elementValueTexts[row]
            && wxString::FromUTF8(numbertext::formatFixed(*parameter).c_str()) == text) {
            continue;
        }
        *parameter = numbertext::parseLeadingNumber(std::string(text.utf8_str()));
    }
}

void MainWindow::refreshElementDataTable()
{
    // Stops re-entry: a call that arrives while the table is being filled or stored would
    // otherwise write half-built rows into the element.
    if (writingElement) {
        return;
    }
    // A click into the list changes the selection before the grid closes an
    // open cell editor, so the value being typed is not in its cell yet and
    // would be lost. Committed here as leaving the cell would: stored, and
    // the results follow.
    if (elementDataTable->IsCellEditControlEnabled()) {
        // This must happen while writingElement is still false. Closing the editor triggers
        // elementDataChanged, which returns early when the flag is set and would then neither
        // store the value nor update the results.
        elementDataTable->DisableCellEditControl();
    }
    writingElement = true;
    // The write-back still goes to the element shown so far. Once CurrentMatrix is replaced below,
    // the rows would end up in the wrong element.
    if (CurrentMatrix) {
        writeBackElementData();
    }
    // Without a selection CurrentMatrix becomes null, and the fill that follows leaves the table
    // empty.
    const int selected = elementList->GetSelection();
    CurrentMatrix = (Path && selected != wxNOT_FOUND)
                        ? Path->getElement(static_cast<unsigned int>(selected))
                        : nullptr;
    fillElementDataTable();
    writingElement = false;
}

void MainWindow::elementDataChanged(wxGridEvent& event)
{
    // Remembered even while the program rewrites the table, so that the
    // next write-back reads the typed text whatever it looks like.
    const int row = event.GetRow();
    // Column 1 holds the values; the write-back never reads the name and unit columns, so edits
    // there are not recorded. The size check covers rows that have no entry in the vector.
    if (event.GetCol() == 1 && row >= 0
        && static_cast<std::size_t>(row) < elementValueEdited.size()) {
        elementValueEdited[static_cast<std::size_t>(row)] = true;
    }
    if (writingElement) {
        return;
    }
    // The flag stays up through the recalculation, so that a call to refreshElementDataTable on
    // the way cannot rebuild the table under the user's edit.
    writingElement = true;
    writeBackElementData();
    testStability();
    // For an open path the axis choices are disabled, so they are not rebuilt from here.
    if (Path && Path->getConfiguration() != BeamPath::open) {
        populateStabilityChoice();
    }
    writingElement = false;
}

void MainWindow::configurationChanged(wxCommandEvent& /*event*/)
{
    BeamPath::configuration configuration;
    switch (ConfigurationChoice->GetSelection()) {
    case 0:
        configuration = BeamPath::cavity;
        break;
    case 1:
        configuration = BeamPath::ring;
        break;
    case 2:
        configuration = BeamPath::open;
        break;
    // No selection, or an index without a configuration, leaves the path and the controls as they
    // are.
    default:
        return;
    }
    if (Path) {
        Path->setConfiguration(configuration);
    }
    // For a cavity the initial beam is the computed eigen beam; only an
    // open path takes it from the user. A stability diagram needs a cavity.
    const bool open = configuration == BeamPath::open;
    InnitialWXText->SetEditable(open);
    InnitialRXText->SetEditable(open);
    InnitialWYText->SetEditable(open);
    InnitialRYText->SetEditable(open);
    StabilityXChoice->Enable(!open);
    StabilityXRange->Enable(!open);
    StabilityYChoice->Enable(!open);
    StabilityYRange->Enable(!open);
    generateStabilityButton->Enable(!open);
    // Comes after setConfiguration because testStability reads the configuration from the path and
    // not from the radio box.
    testStability();
    dirtyStabilityDiagram();
}

void MainWindow::checkWavelength(wxCommandEvent& /*event*/)
{
    // plotBeam reads the wavelength field itself, so nothing has to be passed on from the event.
    plotBeam();
}

// Reached by typing in an initial-beam field and also by the program's own writes: SetValue on a
// text control sends the same event. The eight matrix fields arrive here too, through the wxID_ANY
// entry of the event table.
void MainWindow::checkInitBeam(wxCommandEvent& /*event*/)
{
    plotBeam();
}

// ---------------------------------------------------------------------------
// Beam propagation plot
// ---------------------------------------------------------------------------

namespace {

wxString fixedText(double value)
{
    return wxString::FromAscii(numbertext::formatFixed(value).c_str());
}

// The wavelength and the initial beam count only when the whole text is a
// number; a half-typed "1e" or an empty field must not feed the beam.
bool wholeNumber(const wxTextCtrl* field, double& value)
{
    // The buffer points into the string's own cache: keep the string.
    const wxString text = field->GetValue();
    // The length is passed along explicitly, so the parser judges the whole text and does not stop
    // at an embedded zero character.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return numbertext::parseWholeNumber(std::string(utf8.data(), utf8.length()), value);
}

const char* const invalidWavelengthMessage[] = {
    "The Wavelength selected is not valid.",
    " - Please enter a valid wavelength in micrometers in the 'wavelength' field below",
};

const char* const degenerateMessage[] = {
    "The present cavity is degenerate (The system matrix is the unit matrix) or near degenerate.",
    "Every ray will be stable in this cavity. The diameter of the beam is only limited by the diameter of the",
    "optics in use.",
};

const char* const unstableMessage[] = {
    "The present cavity is not stable.",
    " - Use the 'Add Element' button in the 'Optical Element List' below to add elements to the cavity.",
    " - Then select one of the added elements and alter the parameters in the table below ",
    "   the 'Optical Element List' to build a stable cavity.",
    " - As soon as the elements and parameters entered represent a stable cavity, a plot of the beam waist ",
    "   throughout that cavity will appear in this area.",
    " - Alternatively you can also change the 'Configuration' in the 'Cavity Properties' section below ",
    "   to 'Open' and provide innitial beam parameters to simulate the propagation of a beam outside a cavity.",
};

}  // namespace

// Recomputes everything that depends on the elements or the configuration, and must follow any
// change to them. For a stable cavity it writes four beam fields and eight matrix fields; with the
// direct call at the end, plotBeam can run 13 times. The settled flag and the remembered inputs
// let the later runs reuse the samples of the first.
void MainWindow::testStability()
{
    if (!Path)
        return;
    stablePath = Path->isStable(Q::undefined);
    const BeamPath::configuration configuration = Path->getConfiguration();
    const bool outerSettled = beamPlotPathSettled;
    // Tells plotBeam that the path will not change until this method ends, so equal inputs mean an
    // equal beam. The outer value is kept for the case of a nested call.
    beamPlotPathSettled = true;
    // The remembered inputs do not include the elements themselves. Clearing them forces the first
    // plotBeam to sample again, even if the wavelength and configuration are the same as before
    // the edit.
    settledBeamPlotInputs.reset();
    if (stablePath && configuration != BeamPath::open) {
        // Each write re-enters plotBeam through the text-change event; the
        // y-plane beam is taken only after the x fields are written, with
        // the wavelength in force then.
        const Q qx = Path->systemMatrix(Q::x).q0();
        InnitialWXText->SetValue(fixedText(qx.w()));
        InnitialRXText->SetValue(fixedText(qx.R()));
        const Q qy = Path->systemMatrix(Q::y).q0();
        InnitialWYText->SetValue(fixedText(qy.w()));
        InnitialRYText->SetValue(fixedText(qy.R()));
    } else if (configuration == BeamPath::open) {
        // An open path has no stability condition to meet, so it counts as stable whatever its
        // matrix says; otherwise composeBeamPlot would show the message about an unstable cavity.
        stablePath = true;
    }

    // The matrix is shown for every configuration, including an unstable cavity, where the user
    // can watch it while adjusting parameters.
    const GaussMatrix mx = Path->systemMatrix(Q::x);
    textSystemMatrixAX->SetValue(fixedText(mx.A));
    textSystemMatrixBX->SetValue(fixedText(mx.B));
    textSystemMatrixCX->SetValue(fixedText(mx.C));
    textSystemMatrixDX->SetValue(fixedText(mx.D));
    const GaussMatrix my = Path->systemMatrix(Q::y);
    textSystemMatrixAY->SetValue(fixedText(my.A));
    textSystemMatrixBY->SetValue(fixedText(my.B));
    textSystemMatrixCY->SetValue(fixedText(my.C));
    textSystemMatrixDY->SetValue(fixedText(my.D));

    // The field writes may all have happened before the last value was in place, so one direct
    // call finishes with the complete state.
    plotBeam();
    beamPlotPathSettled = outerSettled;
    // From here on the path may change again, so the remembered inputs must not be matched by a
    // later plotBeam.
    settledBeamPlotInputs.reset();
}

// Exact comparison of the doubles is intended: the same texts and the same path give the same
// values, and a tiny difference or a NaN merely costs another sampling run. The path's elements
// are not compared, so equality means something only while beamPlotPathSettled holds.
bool MainWindow::BeamPlotInputs::operator==(const BeamPlotInputs& other) const
{
    return lambda == other.lambda && stable == other.stable && degenerate == other.degenerate
           && configuration == other.configuration && initialBeam == other.initialBeam
           && rx == other.rx && wx == other.wx && ry == other.ry && wy == other.wy;
}

void MainWindow::plotBeam()
{
    // Set before the redraw so that an existing map gets its "may be outdated" note. This happens
    // on every call, whatever caused it.
    stabilityDiagramOutdated = true;
    reDrawStabilityDiagram();

    // Micrometres as typed, millimetres in the beam formulas; 0 marks the
    // wavelength invalid for the rest of the chain.
    double micrometres = 0.0;
    // The text "1" gives 0.001 mm, while "1e" and an empty field give 0.
    Q::setDefaultLambda(wholeNumber(WavelengthText, micrometres) ? micrometres * 0.001 : 0.0);

    BeamPlotInputs inputs;
    inputs.lambda = Q::getDefaultLambda();
    bool sample = false;
    // Created after the default wavelength is set, since beam parameters take the one in force;
    // moved further up they could carry the previous value.
    Q qx;
    Q qy;
    if (Path && BeamPropagation) {
        const GaussMatrix mx = Path->systemMatrix(Q::x);
        // Absolute values make the negative unit matrix count as well: A = D = -1 with B = C = 0
        // is degenerate. The tolerance of 1e-5 also catches near cases, such as A = 0.999995,
        // which is off by 5e-6.
        degeneratePath = std::fabs(std::fabs(mx.A) - 1.0) < 1e-5
                         && std::fabs(std::fabs(mx.D) - 1.0) < 1e-5 && std::fabs(mx.B) < 1e-5
                         && std::fabs(mx.C) < 1e-5;

        const BeamPath::configuration configuration = Path->getConfiguration();
        inputs.configuration = configuration;
        // An eigen beam is taken only when the cavity is stable, not degenerate, and has a valid
        // wavelength. Otherwise sample stays false and the sampler keeps its earlier samples,
        // which are then hidden behind a message.
        if (configuration != BeamPath::open && stablePath && Q::getDefaultLambda() != 0.0
            && !degeneratePath) {
            qx = mx.q0();
            qy = Path->systemMatrix(Q::y).q0();
            sample = true;
        }
        if (configuration == BeamPath::open) {
            // The beam of an open path comes from the user and not from the matrix, so a unit
            // matrix is no obstacle; an empty path can still be plotted.
            degeneratePath = false;
            double rx = 0.0;
            double wx = 0.0;
            double ry = 0.0;
            double wy = 0.0;
            // A field that is not a number keeps the previous samples on show.
            if (wholeNumber(InnitialRXText, rx) && wholeNumber(InnitialWXText, wx)
                && wholeNumber(InnitialRYText, ry) && wholeNumber(InnitialWYText, wy)) {
                qx.setRw(rx, wx);
                qy.setRw(ry, wy);
                sample = true;
                inputs.initialBeam = true;
                inputs.rx = rx;
                inputs.wx = wx;
                inputs.ry = ry;
                inputs.wy = wy;
            }
        }
    }
    inputs.stable = stablePath;
    inputs.degenerate = degeneratePath;

    // The remembered inputs are optional: when they are empty the result is false and the beam is
    // sampled. rePlotBeam reads the same flag to decide whether the picture can stay.
    beamPlotUnchanged = settledBeamPlotInputs && *settledBeamPlotInputs == inputs;
    if (sample && !beamPlotUnchanged)
        BeamPropagation->run(qx, qy, Q::undefined);
    // Outside testStability nothing is remembered, because an element could change before the next
    // call without any of these inputs showing it.
    if (beamPlotPathSettled)
        settledBeamPlotInputs = inputs;

    rePlotBeam();
    // Cleared at once, since rePaint also calls rePlotBeam, and a leftover true could make it keep
    // an outdated picture.
    beamPlotUnchanged = false;
}

// A bitmap needs at least one pixel each way, but the panel can report 0 before it is laid out or
// when squeezed: 0 x 300 becomes 1 x 300. rePaint compares with this same adjusted size, so such a
// panel does not cause endless rebuilding.
wxSize MainWindow::beamPlotSize() const
{
    const wxSize size = beamPlotPanel->GetClientSize();
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

void MainWindow::rePlotBeam()
{
    std::cout << "-" << std::endl;

    const wxSize size = beamPlotSize();
    // The bitmap is kept while the size fits; a null bitmap counts as a different size and is
    // created below.
    const bool sameSize = BeamPlotBitmap && BeamPlotBitmap->GetSize() == size;
    if (!sameSize) {
        delete BeamPlotBitmap;
        BeamPlotBitmap = new wxBitmap(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
    }
    // An unchanged run of the same testStability finds this picture in the
    // bitmap and on the panel already.
    if (!(beamPlotUnchanged && sameSize)) {
        composeBeamPlot();
        // Puts the new picture on the panel right away; the Refresh at the end merely queues a
        // paint event, which rePaint handles later from the same bitmap.
        wxClientDC panel(beamPlotPanel);
        panel.DrawBitmap(*BeamPlotBitmap, 0, 0);
    }
    std::cout << ":" << std::endl;
    Refresh(true);
}

// Draws into BeamPlotBitmap, which must exist; rePlotBeam creates it first. The samples are read
// as they are, so the propagation has to be up to date before the call.
void MainWindow::composeBeamPlot()
{
    const int W = BeamPlotBitmap->GetWidth();
    const int H = BeamPlotBitmap->GetHeight();
    // The list holds the texts of the current picture with their positions, so it is emptied
    // together with the pixels.
    beamPlotTexts.clear();

    {
        wxMemoryDC dc(*BeamPlotBitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Text is measured with the font selected at that moment, so the font comes before any
        // GetTextExtent.
        dc.SetFont(*wxSWISS_FONT);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        const wxPen redPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID);
        const wxPen greenPen(wxColour(0, 255, 0), 1, wxPENSTYLE_SOLID);
        const wxPen blackPen(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID);
        dc.SetPen(blackPen);
        const int h = dc.GetTextExtent("Gg").GetHeight();

        // All horizontal text of this plot goes through here, which keeps beamPlotTexts in
        // agreement with what is drawn.
        auto drawText = [&](const wxString& text, int x, int y) {
            dc.DrawText(text, x, y);
            beamPlotTexts.emplace_back(text, wxPoint(x, y));
        };
        auto drawMessage = [&](const char* const* lines, std::size_t count) {
            // Lines are h + 5 apart from y = 10: a text height of 15 puts them at 10, 30, 50 and
            // so on.
            for (std::size_t k = 0; k < count; ++k)
                drawText(lines[k], 10, 10 + static_cast<int>(k) * (h + 5));
        };

        // The order decides which reason is shown when several apply. An invalid wavelength comes
        // first, because no beam can be computed without it; a degenerate cavity comes before an
        // unstable one, whatever stablePath says.
        if (Q::getDefaultLambda() == 0.0) {
            drawMessage(invalidWavelengthMessage, std::size(invalidWavelengthMessage));
        } else if (degeneratePath) {
            drawMessage(degenerateMessage, std::size(degenerateMessage));
        } else if (!stablePath || !BeamPropagation) {
            // The null test also guards the dereference in the branch below.
            drawMessage(unstableMessage, std::size(unstableMessage));
        } else {
            Propagation& samples = *BeamPropagation;
            const BeamPath* sampled = samples.getBeamPath();
            const plotgeometry::Ranges ranges = plotgeometry::plotRanges(
                samples.getSamplez(0), sampled ? sampled->getCavityLength() : 0.0,
                samples.minwValue(Q::undefined), samples.maxwValue(Q::undefined));

            auto label = [](double value) {
                return wxString::FromAscii(plotgeometry::rangeLabel(value).c_str());
            };
            const wxString whiLabel = label(ranges.whi);
            const wxString wloLabel = label(ranges.wlo);
            const wxString zhiLabel = label(ranges.zhi);
            const wxString zloLabel = label(ranges.zlo);
            const wxSize whiExtent = dc.GetTextExtent(whiLabel);
            const wxSize wloExtent = dc.GetTextExtent(wloLabel);
            const wxSize zhiExtent = dc.GetTextExtent(zhiLabel);
            const wxSize zloExtent = dc.GetTextExtent(zloLabel);
            // The wider radius label sets the space to the left of the frame, so both fit beside
            // it; wz does the same for aligning the right-hand position label.
            const int ww = std::max(whiExtent.x, wloExtent.x);
            const int wz = std::max(zhiExtent.x, zloExtent.x);
            const int th = whiExtent.y;
            const int bottom = th + 2;
            const plotgeometry::Frame frame = plotgeometry::plotFrame(W, H, ww, th);

            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // A rectangle of width w covers w pixels, so the extra 1 puts the right and bottom
            // lines on left + width and top + height: with left = 50 and width = 400 it spans
            // columns 50 to 450.
            dc.DrawRectangle(frame.left, frame.top, frame.width + 1, frame.height + 1);

            // One polyline per plane instead of a line and a pen switch per
            // sample: the plot is redrawn about a dozen times per edit.
            const int n = samples.getSamples();
            // With fewer than two samples there is no line to draw, and the frame and labels stand
            // alone.
            if (n >= 2) {
                const plotgeometry::Mapping mapping(ranges, frame);
                std::vector<double> z(static_cast<std::size_t>(n));
                std::vector<double> w(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i)
                    z[static_cast<std::size_t>(i)] = samples.getSamplez(static_cast<unsigned>(i));
                // One buffer serves every polyline; clear keeps its memory, so it is seldom
                // allocated again.
                std::vector<wxPoint> points;
                const std::pair<Q::beamPlane_, const wxPen*> planes[] = {{Q::x, &redPen},
                                                                         {Q::y, &greenPen}};
                for (const auto& plane : planes) {
                    // The positions are the same for both planes, but the radii have to be fetched
                    // again. The green y curve is drawn second and covers the red one where they
                    // coincide.
                    for (int i = 0; i < n; ++i)
                        w[static_cast<std::size_t>(i)] =
                            samples.getSampleQ(static_cast<unsigned>(i), plane.first).w();
                    dc.SetPen(*plane.second);
                    for (const plotgeometry::Polyline& line :
                         plotgeometry::curve(z.data(), w.data(), z.size(), mapping)) {
                        points.clear();
                        for (const plotgeometry::Point& p : line)
                            points.emplace_back(p.x, p.y);
                        dc.DrawLines(static_cast<int>(points.size()), points.data());
                    }
                }
                dc.SetPen(blackPen);
            }

            drawText(whiLabel, 2, 5);
            // One text row above the position labels: with H = 300 and th = 14, bottom is 16, so
            // this label starts at 270 and the row below it at 284.
            drawText(wloLabel, 2, H - bottom - th);
            drawText(zhiLabel, W - wz - 5, H - bottom);
            drawText(zloLabel, frame.left, H - bottom);

            // The condition applies to the linear cavity alone. The count is checked first because
            // elements 0 and count - 1 must exist; with a single element both are the same one.
            if (Path && Path->getConfiguration() == BeamPath::cavity && Path->getElements() > 0) {
                const MatrixGenerator* first = Path->getElement(0);
                const MatrixGenerator* last =
                    Path->getElement(static_cast<unsigned>(Path->getElements() - 1));
                if (!first->isEndMirror() || !last->isEndMirror())
                    drawText("First and last element of linear cavity must be end mirrors.",
                             W / 2 - 80, H / 2 - 8);
            }
        }
        dc.SetPen(wxNullPen);
        // A bitmap still selected into a memory context must not be drawn elsewhere, and
        // rePlotBeam copies this one to the panel next.
        dc.SelectObject(wxNullBitmap);
    }
}

// Restores both panels from their bitmaps, so an ordinary repaint computes nothing. A picture is
// composed again only when its bitmap is absent or no longer matches the panel.
void MainWindow::rePaint(wxPaintEvent& event)
{
    {
        wxClientDC dc(beamPlotPanel);
        dc.Clear();
        if (BeamPlotBitmap && BeamPlotBitmap->GetSize() != beamPlotSize()) {
            delete BeamPlotBitmap;
            BeamPlotBitmap = nullptr;
        }
        // Composes from the existing samples without a new propagation run, and leaves a bitmap
        // behind for the line below. It also queues another paint event, but that one finds the
        // size right, so the repainting ends.
        if (!BeamPlotBitmap)
            rePlotBeam();
        dc.DrawBitmap(*BeamPlotBitmap, 0, 0);
    }
    {
        wxClientDC dc(stabilityDiagramPanel);
        dc.Clear();
        if (StabilityDiagramBitmap
            && StabilityDiagramBitmap->GetSize() != stabilityDiagramPanel->GetClientSize()) {
            delete StabilityDiagramBitmap;
            StabilityDiagramBitmap = nullptr;
        }
        if (!StabilityDiagramBitmap)
            reDrawStabilityDiagram();
        // Tested a second time because reDrawStabilityDiagram returns without a bitmap while the
        // panel has no area.
        if (StabilityDiagramBitmap)
            dc.DrawBitmap(*StabilityDiagramBitmap, 0, 0);
    }
    // Lets the default paint handling of the frame run as well, since no wxPaintDC is created for
    // the frame here.
    event.Skip();
}

// ---------------------------------------------------------------------------
// Stability diagram view
// ---------------------------------------------------------------------------

void MainWindow::populateStabilityChoice()
{
    // Redraws triggered while the lists are half built must not start a second rebuild.
    if (populatingStability)
        return;
    populatingStability = true;

    auto selected = [](wxChoice* choice, const std::vector<stabilityAxis>& axes) {
        const int i = choice->GetSelection();
        if (i == wxNOT_FOUND || i < 0 || static_cast<std::size_t>(i) >= axes.size())
            return stabilityAxis(-1, -1);
        return axes[static_cast<std::size_t>(i)];
    };
    // The choices are remembered as axes and not as row numbers, since rows shift when a parameter
    // is dropped from a list. This has to happen before the lists are cleared.
    const stabilityAxis prevX = selected(StabilityXChoice, stabilityAxesX);
    const stabilityAxis prevY = selected(StabilityYChoice, stabilityAxesY);

    StabilityXChoice->Clear();
    StabilityYChoice->Clear();
    stabilityAxesX.clear();
    stabilityAxesY.clear();
    const int elements = Path ? Path->getElements() : 0;
    // Lists each parameter of each element in path order: two elements with two and one parameters
    // give (0,0), (0,1) and (1,0).
    for (int i = 0; i < elements; ++i) {
        MatrixGenerator* element = Path->getElement(static_cast<unsigned int>(i));
        for (int j = 0; element && element->getParameter(j); ++j) {
            stabilityAxesX.push_back(stabilityAxis(i, j));
            stabilityAxesY.push_back(stabilityAxis(i, j));
        }
    }
    auto contains = [](const std::vector<stabilityAxis>& axes, const stabilityAxis& a) {
        return std::find(axes.begin(), axes.end(), a) != axes.end();
    };
    // Looked up while both lists are still complete, before fill takes entries out of them. An
    // axis that no longer exists is neither selected again nor withheld from the other list.
    const bool foundX = contains(stabilityAxesX, prevX);
    const bool foundY = contains(stabilityAxesY, prevY);

    // The parameter chosen for one axis is not offered for the other.
    auto fill = [this](wxChoice* choice, std::vector<stabilityAxis>& axes,
                       const stabilityAxis& keep, const stabilityAxis& drop, bool dropIt) {
        for (std::size_t k = 0; k < axes.size();) {
            // Erasing moves the next entry to position k, so k is not advanced. Vector and control
            // stay in step: row k of the choice is axes[k], which the selection lookups depend on.
            if (dropIt && axes[k] == drop) {
                axes.erase(axes.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            choice->Append(stabilityAxisText(axes[k]));
            if (axes[k] == keep)
                choice->SetSelection(static_cast<int>(k));
            ++k;
        }
    };
    // With the axes (0,0), (0,1) and (1,0), x on the first and y on the second, the x list offers
    // (0,0) and (1,0) and the y list offers (0,1) and (1,0).
    fill(StabilityXChoice, stabilityAxesX, prevX, prevY, foundY);
    fill(StabilityYChoice, stabilityAxesY, prevY, prevX, foundX);

    populatingStability = false;
}

wxString MainWindow::stabilityAxisText(const stabilityAxis& axis) const
{
    // An empty text means that the axis names no parameter of the path, and callers use it as that
    // test. The check covers a null path too, so the element can be fetched below without another
    // one.
    if (!stabilityAxisParameter(Path, axis))
        return wxString();
    MatrixGenerator* element = Path->getElement(static_cast<unsigned int>(axis.elementId));
    return wxString::FromUTF8(element->getName() + " -> "
                              + element->getParameterName(axis.parameterId));
}

// Takes the path as an argument because the same axis is resolved in the user's path for a click
// and in a copy for a sweep. The result points into the element, so writing through it changes
// that path; it is null when the element or parameter does not exist.
double* MainWindow::stabilityAxisParameter(const BeamPath* path, const stabilityAxis& axis)
{
    if (!path || axis.elementId < 0 || axis.parameterId < 0
        || axis.elementId >= path->getElements())
        return nullptr;
    MatrixGenerator* element = path->getElement(static_cast<unsigned int>(axis.elementId));
    return element ? element->getParameter(axis.parameterId) : nullptr;
}

// Adding and moving elements change the path without rebuilding the lists;
// every such change ends in a redraw, which checks them against the path.
bool MainWindow::stabilityAxesFollowPath() const
{
    std::size_t parameters = 0;
    const int elements = Path ? Path->getElements() : 0;
    for (int i = 0; i < elements; ++i) {
        MatrixGenerator* element = Path->getElement(static_cast<unsigned int>(i));
        for (int j = 0; element && element->getParameter(j); ++j)
            ++parameters;
    }
    auto follows = [&](const std::vector<stabilityAxis>& axes, const wxChoice* choice,
                       const wxChoice* other) {
        // A selection in the other list hides one parameter from this one: of five parameters,
        // four should be offered. The test for more than zero keeps the unsigned subtraction from
        // wrapping around in an empty path.
        const std::size_t offered =
            parameters - (other->GetSelection() != wxNOT_FOUND && parameters > 0 ? 1 : 0);
        if (axes.size() != offered || choice->GetCount() != axes.size())
            return false;
        // Equal counts are not enough, as two moved elements can leave the count unchanged.
        // Comparing the names now in the path with the texts on display finds that case.
        for (std::size_t k = 0; k < axes.size(); ++k) {
            const wxString text = stabilityAxisText(axes[k]);
            if (text.empty() || text != choice->GetString(static_cast<unsigned int>(k)))
                return false;
        }
        return true;
    };
    return follows(stabilityAxesX, StabilityXChoice, StabilityYChoice)
           && follows(stabilityAxesY, StabilityYChoice, StabilityXChoice);
}

void MainWindow::reDrawStabilityDiagram()
{
    // Skipped while the lists are being filled, because they cannot match the path until that is
    // done.
    if (!populatingStability && !stabilityAxesFollowPath())
        populateStabilityChoice();

    const wxSize size = stabilityDiagramPanel->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;  // not laid out yet: nothing to draw on
    // plotBeam redraws after every result field it writes, a dozen times
    // per edit, and all but the first would compose the same picture again.
    const wxString key = wxString::Format(
        "%u %d %d %d %d %d|%s|%s", stabilityMapSerial, StabilityDiagram != nullptr,
        stabilityDiagramOutdated, size.x, size.y, StabilityXChoice->GetSelection(),
        StabilityXChoice->GetStringSelection(), StabilityYChoice->GetStringSelection());
    // The key covers what can alter the picture: the map's serial number, whether there is a map,
    // the outdated note, the size and the axis choices. If it is unchanged, the bitmap is already
    // right and a repaint is enough.
    if (StabilityDiagramBitmap && StabilityDiagramBitmap->GetSize() == size
        && key == stabilityPictureKey) {
        Refresh(true);
        return;
    }
    stabilityPictureKey = key;
    if (!StabilityDiagramBitmap || StabilityDiagramBitmap->GetSize() != size) {
        delete StabilityDiagramBitmap;
        StabilityDiagramBitmap = new wxBitmap(size.x, size.y);
    }

    wxMemoryDC dc(*StabilityDiagramBitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(*wxSWISS_FONT);
    const wxPen redPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID);
    const wxPen blackPen(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID);
    dc.SetPen(redPen);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    const int h = dc.GetTextExtent("Gg").GetHeight();
    stabilityDiagramTexts.clear();
    auto text = [this, &dc](const wxString& line, const diagram::Point& at) {
        dc.DrawText(line, at.x, at.y);
        stabilityDiagramTexts.emplace_back(line, wxPoint(at.x, at.y));
    };

    if (!StabilityDiagram) {
        if (StabilityXChoice->GetSelection() == wxNOT_FOUND
            || StabilityYChoice->GetSelection() == wxNOT_FOUND) {
            const char* const lines[] = {
                "Not enough parameters.",
                "Make sure there are at least 2",
                "element parameters in your cavity.",
                "Then select the desired axes for the plot from the choice below.",
            };
            // Lines are h + 3 apart from y = 3: a text height of 14 gives 3, 20, 37 and 54.
            for (int k = 0; k < 4; ++k)
                text(lines[k], {10, 3 + k * (h + 3)});
        } else {
            text("Click on 'Generate Stability Diagram' to generate", {10, 3});
            text("a stability diagram", {10, h + 6});
        }
    } else {
        auto label = [](double value) { return wxString(plotgeometry::rangeLabel(value)); };
        // The fractions 0 and 1 are the two ends of the swept range, so the labels show the limits
        // of the map and not the present parameter values.
        const wxString xLow = label(StabilityDiagram->getXValue(0.0));
        const wxString xHigh = label(StabilityDiagram->getXValue(1.0));
        const wxString yLow = label(StabilityDiagram->getYValue(0.0));
        const wxString yHigh = label(StabilityDiagram->getYValue(1.0));
        const wxSize yHighExtent = dc.GetTextExtent(yHigh);
        const wxSize xHighExtent = dc.GetTextExtent(xHigh);
        // The layout depends on the measured labels, so the font must be set and the texts known
        // before this point.
        const diagram::Layout l =
            diagram::layout({size.x, size.y}, {yHighExtent.x, yHighExtent.y},
                            {xHighExtent.x, xHighExtent.y});

        text(xLow, l.xLowLabel);
        text(StabilityXChoice->GetStringSelection(), l.xName);
        text(yLow, l.yLowLabel);
        text(xHigh, l.xHighLabel);
        text(yHigh, l.yHighLabel);
        const wxString yName = StabilityYChoice->GetStringSelection();
        // The text helper draws horizontally, so the rotated name is drawn and recorded by hand.
        // An angle of 90 degrees makes it read from bottom to top.
        dc.DrawRotatedText(yName, l.yName.x, l.yName.y, 90);
        stabilityDiagramTexts.emplace_back(yName, wxPoint(l.yName.x, l.yName.y));

        dc.SetPen(blackPen);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The border lies one pixel outside the marks on each side: with x0 = 40 and x1 = 340 it
        // covers columns 39 to 340, while the marks fill 40 to 339.
        dc.DrawRectangle(l.x0 - 1, l.y0 - 1, l.x1 - l.x0 + 2, l.y1 - l.y0 + 2);
        dc.SetPen(redPen);
        if (l.hasPlotArea())
            drawStabilityMarks(dc, wxRect(l.x0, l.y0, l.x1 - l.x0, l.y1 - l.y0), size);

        if (stabilityDiagramOutdated) {
            text("The stability diagram may be outdated since parameters have changed.",
                 l.outdatedLine1);
            text("Click on 'Generate Stability Diagram' to update.", l.outdatedLine2);
        }
    }
    dc.SetPen(wxNullPen);
    // The bitmap is released from the memory context before rePaint draws it to the panel.
    dc.SelectObject(wxNullBitmap);
    Refresh(true);
}

// The marks are the same for every redraw of one map at one size, and a
// redraw comes with every edit; putting 100 000 points one by one through
// the drawing context each time would cost more than the rest of the edit.
void MainWindow::drawStabilityMarks(wxDC& dc, const wxRect& area, const wxSize& bitmapSize)
{
    // The serial number stands for the map's contents, so it has to be raised whenever the map is
    // replaced or dropped; otherwise old marks would be reused for a new map.
    if (stabilityMarksSerial != stabilityMapSerial || stabilityMarksArea != area
        || stabilityMarksBitmapSize != bitmapSize || !stabilityMarks.IsOk()) {
        // Serves as a starting value only: the label sizes are given as zero, and the plot
        // rectangle is then replaced by the area passed in.
        const diagram::Layout l = diagram::layout({bitmapSize.x, bitmapSize.y}, {0, 0}, {0, 0});
        diagram::Layout plot = l;
        plot.x0 = area.x;
        plot.y0 = area.y;
        // GetRight is the last column inside the rectangle, while the layout's x1 lies one past
        // it: x = 40 with width 300 gives 339, hence 340.
        plot.x1 = area.GetRight() + 1;
        plot.y1 = area.GetBottom() + 1;
        Stability* map = StabilityDiagram;
        const std::vector<unsigned char> mask = diagram::stableMask(
            plot, {bitmapSize.x, bitmapSize.y}, diagram::samples,
            [map](int i, int j) { return map->getResult(i, j); });

        // The pixels are not cleared first because the loop below writes each of them.
        wxImage image(area.width, area.height, false);
        unsigned char* rgb = image.GetData();
        // Creates the alpha channel, so it has to come before GetAlpha.
        image.SetAlpha();
        unsigned char* alpha = image.GetAlpha();
        const std::size_t pixels = static_cast<std::size_t>(area.width) * area.height;
        for (std::size_t p = 0; p < pixels; ++p) {
            // Colour takes three bytes per pixel, so pixel 5 occupies bytes 15 to 17. All pixels
            // are red, and the alpha value alone decides which of them show: opaque where the mask
            // is set, transparent elsewhere.
            rgb[3 * p] = 255;
            rgb[3 * p + 1] = 0;
            rgb[3 * p + 2] = 0;
            alpha[p] = mask[p] ? 255 : 0;
        }
        stabilityMarks = wxBitmap(image);
        stabilityMarksSerial = stabilityMapSerial;
        stabilityMarksArea = area;
        stabilityMarksBitmapSize = bitmapSize;
    }
    // The last argument turns transparency on; without it the unset pixels would hide what is
    // already drawn in the area.
    dc.DrawBitmap(stabilityMarks, area.x, area.y, true);
}

void MainWindow::calculateStabilityDiagram()
{
    const int x = StabilityXChoice->GetSelection();
    const int y = StabilityYChoice->GetSelection();
    // Two axes are needed for a sweep. An early return here leaves StabilityDiagram as it was.
    if (x == wxNOT_FOUND || y == wxNOT_FOUND) {
        stabilityDiagramOutdated = false;
        return;
    }
    // Lists that no longer match the path (elements added, moved or removed
    // since they were built) could name a missing element or another
    // parameter than the user sees: rebuild them and let the user choose
    // again rather than sweep something else.
    auto entry = [](const std::vector<stabilityAxis>& axes, int k) {
        return static_cast<std::size_t>(k) < axes.size() ? axes[static_cast<std::size_t>(k)]
                                                         : stabilityAxis(-1, -1);
    };
    // The row number leads to the stored axis, and the axis to the name it has in the path now.
    // That name is compared with the text the user sees. Identical axes are refused too, as both
    // sweeps would then write to the same parameter.
    const stabilityAxis ax = entry(stabilityAxesX, x);
    const stabilityAxis ay = entry(stabilityAxesY, y);
    const wxString xName = stabilityAxisText(ax);
    const wxString yName = stabilityAxisText(ay);
    if (xName.empty() || yName.empty() || ax == ay
        || xName != StabilityXChoice->GetString(static_cast<unsigned int>(x))
        || yName != StabilityYChoice->GetString(static_cast<unsigned int>(y))) {
        populateStabilityChoice();
        return;
    }

    stabilityDiagramOutdated = false;
    delete StabilityDiagram;
    StabilityDiagram = new Stability(diagram::samples, diagram::samples);
    // A new number makes both the picture key and the cached marks of the former map invalid.
    ++stabilityMapSerial;
    {
        // The sweep writes into the elements it sweeps: never the user's.
        BeamPath copy(*Path);
        const double yRange = StabilityYRange->GetValue();
        const double xRange = StabilityXRange->GetValue();
        // The axes are resolved in the copy, so the pointers lead to the copy's elements and not
        // to those in Path.
        double* py = stabilityAxisParameter(&copy, ay);
        double* px = stabilityAxisParameter(&copy, ax);
        StabilityDiagram->set(px, py, xRange, yRange, &copy);
        // The sweep has to finish inside this block, because the copy and the parameters that px
        // and py point to are destroyed at its end.
        StabilityDiagram->generate(Q::undefined);
    }
    // Remembered with their names for windowClicked, which has to know later whether these
    // positions still mean the same parameters.
    stabilityXChoice = ax;
    stabilityYChoice = ay;
    stabilityXName = xName;
    stabilityYName = yName;
    reDrawStabilityDiagram();
}

// Drops the map without redrawing. The next reDrawStabilityDiagram notices the change, because its
// key contains both the serial number and whether a map exists.
void MainWindow::dirtyStabilityDiagram()
{
    delete StabilityDiagram;
    StabilityDiagram = nullptr;
    ++stabilityMapSerial;
}

void MainWindow::stabilityAxisSelected(wxCommandEvent& /*event*/)
{
    // Rebuilding both lists takes the newly chosen parameter out of the other one. The existing
    // map belongs to the former pair of axes and is therefore dropped.
    populateStabilityChoice();
    dirtyStabilityDiagram();
}

void MainWindow::generateStabilityDiagram(wxCommandEvent& /*event*/)
{
    calculateStabilityDiagram();
}

void MainWindow::windowClicked(wxMouseEvent& event)
{
    if (!StabilityDiagram || !Path)
        return;
    const wxSize panel = stabilityDiagramPanel->GetClientSize();
    // Turns the click into a fraction of the panel's size for each axis. NaN means that there is
    // no such fraction, and the click is ignored.
    const double fx = diagram::pixelFraction(event.GetX(), panel.x);
    const double fy = diagram::pixelFraction(event.GetY(), panel.y);
    if (std::isnan(fx) || std::isnan(fy))
        return;
    // The map's axes are positions in the path; after elements were removed,
    // added or moved they may name nothing or another parameter. Both are
    // resolved before anything is written, so a refused click changes
    // nothing at all.
    double* px = stabilityAxisParameter(Path, stabilityXChoice);
    double* py = stabilityAxisParameter(Path, stabilityYChoice);
    // Names are compared as well as positions: after two elements swap places, the position still
    // leads to a parameter, but its text differs from the one stored with the map.
    if (!px || !py || px == py || stabilityAxisText(stabilityXChoice) != stabilityXName
        || stabilityAxisText(stabilityYChoice) != stabilityYName)
        return;
    *px = StabilityDiagram->getXValue(fx);
    *py = StabilityDiagram->getYValue(fy);

    // The table must show the new values before refreshElementDataTable
    // writes the table back into CurrentMatrix, or the old ones would return.
    writingElement = true;
    // Reads the selection again so that the table is filled for the element now marked in the
    // list, which may be one of the two just changed.
    const int selected = elementList->GetSelection();
    CurrentMatrix = selected == wxNOT_FOUND
                        ? nullptr
                        : Path->getElement(static_cast<unsigned int>(selected));
    fillElementDataTable();
    writingElement = false;
    // The table was filled a moment ago, so its texts match the parameters and the write-back
    // skips the rows; the exact values from the map are kept unrounded.
    refreshElementDataTable();
    testStability();
}

// ---------------------------------------------------------------------------
// Menu commands
// ---------------------------------------------------------------------------

void MainWindow::saveImage(wxCommandEvent& /*event*/)
{
    std::cout << "Not implemented yet." << std::endl;
}

void MainWindow::saveData(wxCommandEvent& /*event*/)
{
    wxFileDialog dialog(this, "Save file", wxEmptyString, wxEmptyString,
                        "dat files (*.dat)|*.dat", wxFD_SAVE);
    wxString fileName;
    if (dialog.ShowModal() == wxID_OK)
        fileName = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    // A cancelled dialog leaves the name empty and ends here without a message.
    if (fileName.empty() || !BeamPropagation)
        return;

    // The name goes to the file system in its own encoding, byte for byte;
    // a name that encoding cannot hold is refused rather than mangled.
    const wxCharBuffer native = fileName.fn_str();
    std::string reason;
    bool saved = false;
    if (native.length() == 0)
        reason = "the name cannot be represented in the file system's encoding";
    else
        saved = BeamPropagation->writedata(std::string(native.data(), native.length()), &reason);
    if (!saved)
        wxMessageBox(wxString::Format("The plot data could not be saved to \"%s\":\n%s",
                                      fileName, wxString(reason.c_str(), *wxConvCurrent)),
                     "Save Plot Data", wxOK | wxICON_ERROR, this);
}

void MainWindow::saveSetup(wxCommandEvent& /*event*/)
{
    std::cout << "Not implemented yet." << std::endl;
}

// Closing goes through the same close request as the frame's close box, so
// the program ends the same way either way.
void MainWindow::exitProgram(wxCommandEvent& /*event*/)
{
    Close();
}

void MainWindow::refreshPlots(wxCommandEvent& /*event*/)
{
    // The map goes first, so that plotBeam does not draw the old one again.
    // calculateStabilityDiagram then builds a new map if both axes are chosen and still valid.
    delete StabilityDiagram;
    StabilityDiagram = nullptr;
    ++stabilityMapSerial;
    plotBeam();
    calculateStabilityDiagram();
}

void MainWindow::preferences(wxCommandEvent& /*event*/)
{
    std::cout << "Not implemented yet." << std::endl;
}

void MainWindow::manual(wxCommandEvent& /*event*/)
{
    std::cout << "Not implemented yet." << std::endl;
}

void MainWindow::whatIsThis(wxCommandEvent& /*event*/)
{
    std::cout << "Not implemented yet." << std::endl;
}

void MainWindow::about(wxCommandEvent& /*event*/)
{
    // Created on the heap and ended with Destroy, the toolkit's way to delete a window; ShowModal
    // returns only after the box is closed, so it is no longer in use then.
    About* box = new About(this, -1, wxEmptyString);
    box->ShowModal();
    box->Destroy();
}

void MainWindow::writeBpath(wxCommandEvent& /*event*/)
{
    if (Path)
        Path->write();
}
