/*
 * Builds the menu tree from top to bottom and returns it unattached, so the caller still has to
 * set it on its frame. Items carry just an identifier and no handler; a choice arrives at the
 * frame as a menu event with that number. The Open Recent submenu and the ticks of the View items
 * are left blank here and filled later by MenuCommands::loadRemembered. The key hook is separate
 * from the bar and sends the same event as the New item.
 */
#include "gui/app/MenuBar.h"

#include "gui/app/ExampleShelf.h"
#include "gui/app/MenuIds.h"

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cstddef>

wxMenuBar* MenuBar::make(const wxArrayString& examples, wxMenu*& recent)
{
    using Id = MenuIds;
    wxMenuBar* bar = new wxMenuBar();
    wxMenu* fileMenu = new wxMenu();
    fileMenu->Append(Id::newSetupId, "New\tCtrl+N");
    fileMenu->Append(Id::openSetupId, "Open Setup ...\tCtrl+O");
    // Appending hands the submenu to the File menu, so the caller's pointer is valid as long as
    // the bar lives and must not be deleted.
    recent = new wxMenu();
    fileMenu->AppendSubMenu(recent, "Open Recent");
    wxMenu* exampleMenu = new wxMenu();
    // The cap keeps the identifiers apart: 30 examples take 570 to 599, and a 31st would get 600,
    // which is undoId.
    for (std::size_t k = 0; k < examples.size() && k < static_cast<std::size_t>(Id::maxExamples); ++k)
        exampleMenu->Append(Id::firstExampleId + static_cast<int>(k), ExampleShelf::title(examples[k]));
    fileMenu->AppendSubMenu(exampleMenu, "Open Example");
    fileMenu->Append(510, "Save Plot Image ...", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(511, "Save Plot Data ...", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(512, "Save Setup ...\tCtrl+S", wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(Id::saveSetupAsId, "Save Setup As ...\tCtrl+Shift+S");
    fileMenu->Append(513, "Exit\tCtrl+Q", wxEmptyString, wxITEM_NORMAL);
    bar->Append(fileMenu, "File");
    wxMenu* editMenu = new wxMenu();
    editMenu->Append(Id::undoId, "Undo\tCtrl+Z");
    // A label can hold one shortcut, so Ctrl+Shift+Z is added as a second one.
    editMenu->Append(Id::redoId, "Redo\tCtrl+Y")
        ->AddExtraAccel(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z'));
    editMenu->AppendSeparator();
    editMenu->Append(Id::renameElementId, "Rename Element ...");
    editMenu->Append(Id::editDescriptionId, "Description ...");
    editMenu->AppendSeparator();
    editMenu->Append(Id::copyPlotId, "Copy Plot");
    editMenu->Append(Id::copyDiagramId, "Copy Stability Diagram");
    editMenu->Append(520, "Refresh Plots", wxEmptyString, wxITEM_NORMAL);
    editMenu->Append(521, "Preferences ...", wxEmptyString, wxITEM_NORMAL);
    bar->Append(editMenu, "Edit");
    wxMenu* viewMenu = new wxMenu();
    viewMenu->AppendCheckItem(Id::viewLegendId, "Show Legend");
    viewMenu->AppendCheckItem(Id::viewCurrentValuesId, "Mark Current Values");
    viewMenu->AppendCheckItem(Id::viewElementPositionsId, "Show Element Positions");
    viewMenu->AppendCheckItem(Id::viewAxesWithTicksId, "Axes with Ticks");
    viewMenu->Append(Id::beamAtElementsId, "Beam at Elements ...");
    viewMenu->Append(Id::misalignmentId, "Misalignment ...");
    viewMenu->Append(Id::parameterPlotId, "Parameter Plot ...");
    bar->Append(viewMenu, "View");
    wxMenu* toolsMenu = new wxMenu();
    toolsMenu->Append(Id::solveId, "Solve ...");
    toolsMenu->Append(Id::modeMatchingId, "Mode Matching ...");
    bar->Append(toolsMenu, "Tools");
    wxMenu* helpMenu = new wxMenu();
    helpMenu->Append(530, "Manual ...", wxEmptyString, wxITEM_NORMAL);
    helpMenu->Append(531, "What is this ...", wxEmptyString, wxITEM_NORMAL);
    helpMenu->Append(532, "About ...", wxEmptyString, wxITEM_NORMAL);
    bar->Append(helpMenu, "Help");
    wxMenu* debugMenu = new wxMenu();
    debugMenu->Append(540, "Write BPath", wxEmptyString, wxITEM_NORMAL);
    bar->Append(debugMenu, "Debug");
    return bar;
}

void MenuBar::keepNewReachable(wxFrame& frame)
{
    frame.Bind(wxEVT_CHAR_HOOK, [&frame](wxKeyEvent& event) {
        // The modifiers must be exactly Ctrl; Ctrl+Shift+N passes on.
        if (event.GetKeyCode() == 'N' && event.GetModifiers() == wxMOD_CONTROL) {
            wxCommandEvent fresh(wxEVT_MENU, MenuIds::newSetupId);
            frame.GetEventHandler()->ProcessEvent(fresh);
            // Returning without Skip() ends the key here, so the menu shortcut cannot run New a
            // second time.
            return;
        }
        // Without this, no other key would reach the controls.
        event.Skip();
    });
}
