#include "gui/app/MainWindow.h"

#include "gui/app/ContextHelp.h"
#include "gui/app/EditHistory.h"
#include "gui/app/ExampleShelf.h"
#include "gui/app/MenuBar.h"
#include "gui/app/MenuCommands.h"
#include "gui/app/PreferenceStore.h"
#include "gui/app/RecoveryKeeper.h"
#include "gui/app/RefreshChain.h"
#include "gui/app/SetupDocument.h"
#include "gui/app/ToolWindows.h"
#include "gui/app/WindowDesign.h"
#include "gui/app/screenfit.h"
#include "gui/dialogs/ManualWindow.h"
#include "gui/dialogs/PreferencesDialog.h"
#include "gui/views/BeamPlotView.h"
#include "gui/views/CavityView.h"
#include "gui/views/ElementEditor.h"
#include "gui/views/PlotExport.h"
#include "gui/views/StabilityView.h"

#include <wx/display.h>

// The other input fields' text changes are bound by identifier once they
// exist; the result fields are written without events, and keystrokes in the
// property table's cell editor are the table's until the cell is committed.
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
    EVT_TEXT(556, MainWindow::checkInitBeam)
    EVT_CHOICE(7, MainWindow::stabilityAxisSelected)
    EVT_CHOICE(6, MainWindow::stabilityAxisSelected)
    EVT_BUTTON(7, MainWindow::generateStabilityDiagram)
    EVT_PAINT(MainWindow::rePaint)
    EVT_MENU(MainWindow::newSetupId, MainWindow::newSetup)
    EVT_MENU(MainWindow::openSetupId, MainWindow::openSetup)
    EVT_MENU(MainWindow::saveSetupAsId, MainWindow::saveSetupAs)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainWindow::openRecent)
    EVT_MENU_RANGE(MainWindow::firstExampleId,
                   MainWindow::firstExampleId + MainWindow::maxExamples - 1, MainWindow::openExample)
    EVT_DROP_FILES(MainWindow::filesDropped)
    EVT_CLOSE(MainWindow::closeRequested)
    EVT_MENU(MainWindow::viewLegendId, MainWindow::viewOptionChosen)
    EVT_MENU(MainWindow::viewCurrentValuesId, MainWindow::viewOptionChosen)
    EVT_MENU(MainWindow::viewElementPositionsId, MainWindow::viewOptionChosen)
    EVT_MENU(MainWindow::beamAtElementsId, MainWindow::beamAtElements)
    EVT_MENU(MainWindow::solveId, MainWindow::solve)
    EVT_MENU(MainWindow::modeMatchingId, MainWindow::modeMatching)
    EVT_MENU(MainWindow::misalignmentId, MainWindow::misalignment)
    EVT_MENU(MainWindow::parameterPlotId, MainWindow::parameterPlot)
    EVT_MENU(MainWindow::copyPlotId, MainWindow::copyPlot)
    EVT_MENU(MainWindow::copyDiagramId, MainWindow::copyDiagram)
    EVT_MENU(MainWindow::viewAxesWithTicksId, MainWindow::viewOptionChosen)
    EVT_MENU(MainWindow::undoId, MainWindow::undo)
    EVT_MENU(MainWindow::redoId, MainWindow::redo)
    EVT_MENU(MainWindow::renameElementId, MainWindow::renameElement)
    EVT_LISTBOX_DCLICK(3, MainWindow::renameElement)
    EVT_MENU(MainWindow::editDescriptionId, MainWindow::editDescription)
wxEND_EVENT_TABLE()

MainWindow::MainWindow(wxWindow* parent, int id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long /*style*/)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE),
      WindowParts(static_cast<wxFrame&>(*this)),
      recentFiles(9, wxID_FILE1),
      beamPlotView(std::make_unique<BeamPlotView>(parts())),
      cavityView(std::make_unique<CavityView>(parts())),
      stabilityView(std::make_unique<StabilityView>(parts())),
      elementEditor(std::make_unique<ElementEditor>(parts(), *stabilityView)),
      design(std::make_unique<WindowDesign>(parts(), *cavityView, *stabilityView, *elementEditor)),
      editHistory(std::make_unique<EditHistory>(parts(), *design, *cavityView, *stabilityView,
                                                *elementEditor)),
      document(std::make_unique<SetupDocument>(static_cast<wxFrame&>(*this), *design, *editHistory,
                                               recoveryTimer)),
      // Before the views observe the evaluation: it sets the window's flags they read.
      refreshChain(std::make_unique<RefreshChain>(parts(), *beamPlotView, *cavityView, *stabilityView,
                                                  *editHistory, *document)),
      menuCommands(std::make_unique<MenuCommands>(parts(), *document, *beamPlotView, *stabilityView,
                                                  *elementEditor, recentFiles)),
      toolWindows(std::make_unique<ToolWindows>(parts(), *document, *editHistory, *elementEditor,
                                                *menuCommands)),
      plotExport(std::make_unique<PlotExport>(parts(), *beamPlotView, *stabilityView, *elementEditor,
                                              *design, toolWindows->parameterPlotter()))
{
    pathChanged = [this] { testStability(); };
    beamChanged = [this] { plotBeam(); };
    editHistory->observeChanges([this](const Setup& now) { document->noteChange(now); });
    cavityView->observe();
    beamPlotView->observe();
    toolWindows->follow();
    panel_2 = new wxPanel(this, wxID_ANY);

    examples = ExampleShelf::files();
    frame_1_menubar = MenuBar::make(examples, recentMenu);
    SetMenuBar(frame_1_menubar);

    set_properties();
    do_layout();
    fitToScreen();
    ContextHelp::attach(*this);
    DragAcceptFiles(true);
    recovery = std::make_unique<RecoveryKeeper>(*this, *document, *menuCommands, recoveryTimer);

    startModel();
    PreferencesDialog::apply(*this, *editHistory, PreferenceStore::load());
    stabilityDiagramPanel->Bind(wxEVT_LEFT_DOWN, &MainWindow::windowClicked, this);
    wxWindow* const typedInputs[] = {InnitialWYText, InnitialRYText, InnitialM2XText, InnitialM2YText,
                                     StabilityXRange->textField(), StabilityYRange->textField()};
    for (wxWindow* input : typedInputs)
        Bind(wxEVT_TEXT, &MainWindow::checkInitBeam, this, input->GetId());
    elementEditor->connect(renameElementId);
    editHistory->connect(frame_1_menubar->FindItem(undoId), frame_1_menubar->FindItem(redoId));
    MenuBar::keepNewReachable(*this);
    document->markSaved();
    menuCommands->loadRemembered(recentMenu);
}

MainWindow::~MainWindow()
{
    recoveryTimer.Stop();
    editHistory->close();
    // A control destroyed with the frame may still raise an event; its
    // handler must find the model and the views alive. The model goes with
    // the parts, after the views.
    DestroyChildren();
}

void MainWindow::set_properties()
{
    SetTitle("Quon - Gaussian Beam Propagation Calculator");
    SetSize(wxSize(1030, 940));
}

// Beam plot on top (a third of the spare height); below it the editing
// column and the stability column share the spare width 2 : 3. Each view
// makes its controls, in this order, and puts them into its column.
void MainWindow::do_layout()
{
    wxBoxSizer* sizer_2 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_17 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_8 = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* sizer_10 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_9 = new wxBoxSizer(wxVERTICAL);

    beamPlotView->create(sizer_2);
    elementEditor->create(sizer_10);
    cavityView->create(sizer_10);
    stabilityView->create(sizer_9);

    sizer_8->Add(sizer_10, 1, wxEXPAND, 0);
    sizer_17->Add(sizer_8, 2, wxEXPAND, 0);
    sizer_17->Add(sizer_9, 3, wxEXPAND, 0);
    sizer_2->Add(sizer_17, 2, wxEXPAND, 0);

    SetSizer(sizer_2);
    Layout();
}

// The window opens at its full size only where the screen's work area holds
// it; on a smaller screen it takes the largest size that fits, and its
// minimum shrinks with it, so that no part of it lies off the screen.
void MainWindow::fitToScreen()
{
    const int index = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index))
                            .GetClientArea();
    const screenfit::Size work{area.width, area.height};
    const screenfit::Size minimum = screenfit::fit({1000, 600}, work);
    SetMinSize(wxSize(minimum.width, minimum.height));
    const wxSize wanted = GetSize();
    const screenfit::Size size = screenfit::fit({wanted.x, wanted.y}, work);
    if (size.width != wanted.x || size.height != wanted.y)
        SetSize(wxSize(size.width, size.height));
    if (size.height < wanted.y) {
        elementEditor->fitLowScreen();
        Layout();
    }
}

// Every change of the path ends in testStability, every change of a field in
// plotBeam: the refresh chain. The rest are the views' own operations under
// the names the window gives them.

void MainWindow::testStability() { refreshChain->pathChanged(); }
void MainWindow::plotBeam() { refreshChain->beamChanged(); }
void MainWindow::rePlotBeam() { beamPlotView->rePlotBeam(); }

void MainWindow::refreshElementList() { elementEditor->refreshList(); }
void MainWindow::refreshElementDataTable() { elementEditor->refreshTable(); }
void MainWindow::populateStabilityChoice() { stabilityView->populateChoices(); }
void MainWindow::reDrawStabilityDiagram() { stabilityView->reDraw(); }
void MainWindow::calculateStabilityDiagram() { stabilityView->calculate(); }
void MainWindow::dirtyStabilityDiagram() { stabilityView->dropMap(); }

// Handlers.

void MainWindow::addElement(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Add Element");
    elementEditor->addElement();
    testStability();
    keepRecoveryCopy();
}

void MainWindow::removeElement(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Remove Element");
    elementEditor->removeElement();
    keepRecoveryCopy();
}
// Selecting is no step, but undoing the next action selects the element
// again; a Value still being typed is committed by the selection.
void MainWindow::elementSelected(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Edit Element");
    elementEditor->elementSelected();
}

void MainWindow::renameElement(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Rename Element");
    elementEditor->renameElement();
    keepRecoveryCopy();
}

void MainWindow::editDescription(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Edit Description");
    if (document->editDescription())
        keepRecoveryCopy();
}

void MainWindow::elementUp(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Move Element Up");
    elementEditor->moveElement(-1);
}

void MainWindow::elementDown(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Move Element Down");
    elementEditor->moveElement(+1);
}

void MainWindow::elementDataChanged(wxGridEvent& event)
{
    const EditHistory::Step step(*editHistory, editHistory->valueEditLabel(event.GetRow()));
    elementEditor->valueChanged(event.GetRow(), event.GetCol());
}

void MainWindow::configurationChanged(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Change Configuration");
    if (cavityView->configurationChosen())
        dirtyStabilityDiagram();
}

void MainWindow::checkWavelength(wxCommandEvent& event)
{
    plotBeam();
    editHistory->typed(event.GetEventObject());
}

void MainWindow::checkInitBeam(wxCommandEvent& event)
{
    plotBeam();
    editHistory->typed(event.GetEventObject());
}

void MainWindow::stabilityAxisSelected(wxCommandEvent& /*event*/)
{
    const EditHistory::Step step(*editHistory, "Change Diagram Axes");
    stabilityView->clearAxisNote();
    populateStabilityChoice();
    dirtyStabilityDiagram();
}

void MainWindow::generateStabilityDiagram(wxCommandEvent& /*event*/)
{
    calculateStabilityDiagram();
}

void MainWindow::windowClicked(wxMouseEvent& event)
{
    const EditHistory::Step step(*editHistory, "Stability Diagram Click");
    if (!stabilityView->click(event.GetX(), event.GetY()))
        return;
    elementEditor->valuesSetElsewhere();
    testStability();
}

// The panels paint themselves; the frame's own paint only makes sure that a
// panel whose picture no longer fits it is painted anew.
void MainWindow::rePaint(wxPaintEvent& event)
{
    {
        wxPaintDC dc(this);
    }
    if (beamPlotView->stale())
        beamPlotPanel->Refresh(false);
    if (stabilityView->stale())
        stabilityDiagramPanel->Refresh(false);
    event.Skip();
}


void MainWindow::viewOptionChosen(wxCommandEvent& event)
{
    menuCommands->viewOptionChosen(event.GetId(), event.IsChecked());
}

void MainWindow::beamAtElements(wxCommandEvent& /*event*/) { toolWindows->beamAtElements(); }
void MainWindow::solve(wxCommandEvent& /*event*/) { toolWindows->solve(); }
void MainWindow::modeMatching(wxCommandEvent& /*event*/) { toolWindows->modeMatching(); }
void MainWindow::misalignment(wxCommandEvent& /*event*/) { toolWindows->misalignment(); }
void MainWindow::parameterPlot(wxCommandEvent& /*event*/) { toolWindows->parameterPlot(); }

void MainWindow::copyPlot(wxCommandEvent& /*event*/) { plotExport->copyPlot(); }
void MainWindow::copyDiagram(wxCommandEvent& /*event*/)
{
    plotExport->copyPicture(PlotExport::Picture::stabilityDiagram);
}

void MainWindow::saveImage(wxCommandEvent& /*event*/) { plotExport->saveImage(); }
void MainWindow::saveData(wxCommandEvent& /*event*/) { menuCommands->saveData(); }
void MainWindow::saveSetup(wxCommandEvent& /*event*/) { menuCommands->saveSetup(false); }
void MainWindow::saveSetupAs(wxCommandEvent& /*event*/) { menuCommands->saveSetup(true); }
void MainWindow::newSetup(wxCommandEvent& /*event*/) { menuCommands->newSetup(); }
void MainWindow::openSetup(wxCommandEvent& /*event*/) { menuCommands->openSetup(); }

void MainWindow::openExample(wxCommandEvent& event)
{
    const std::size_t k = static_cast<std::size_t>(event.GetId() - firstExampleId);
    if (k < examples.size())
        menuCommands->openExample(examples[k]);
}

void MainWindow::filesDropped(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() > 0)
        menuCommands->openDropped(event.GetFiles()[0]);
}

void MainWindow::openRecent(wxCommandEvent& event)
{
    menuCommands->openRecent(event.GetId() - wxID_FILE1);
}

bool MainWindow::openFile(const wxString& file) { return menuCommands->openFile(file); }

void MainWindow::commitCellEdit() { elementEditor->commitCellEdit(); }

void MainWindow::closeRequested(wxCloseEvent& event)
{
    commitCellEdit();
    if (recovery->close(event.CanVeto()))
        event.Skip();
    else
        event.Veto();
}

void MainWindow::start(const wxString& file) { recovery->start(file); }

void MainWindow::keepRecoveryCopy() { recovery->keep(); }

// Closing goes through the same close request as the frame's close box, so
// the program ends the same way either way.
void MainWindow::exitProgram(wxCommandEvent& /*event*/) { Close(); }

void MainWindow::refreshPlots(wxCommandEvent& /*event*/) { menuCommands->refreshPlots(); }
void MainWindow::preferences(wxCommandEvent& /*event*/)
{
    PreferencesDialog::open(*this, *editHistory, [this](bool on) {
        frame_1_menubar->Check(viewElementPositionsId, on);
        menuCommands->setViewOption(viewOptions.showElementPositions, on);
    });
}
void MainWindow::manual(wxCommandEvent& /*event*/) { ManualWindow::open(this); }
void MainWindow::whatIsThis(wxCommandEvent& /*event*/) { ContextHelp::enter(*this); }
void MainWindow::about(wxCommandEvent& /*event*/) { menuCommands->about(); }
void MainWindow::writeBpath(wxCommandEvent& /*event*/) { menuCommands->writeBpath(); }

void MainWindow::undo(wxCommandEvent& /*event*/) { editHistory->undo(); }
void MainWindow::redo(wxCommandEvent& /*event*/) { editHistory->redo(); }
