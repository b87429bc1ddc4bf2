/*
 * Carries out the menu commands on objects it refers to but does not own. Commands here that
 * replace the design go through confirmDiscard first, which may itself run saveSetup, and they
 * continue only when it returns true; openFile does not ask, so its callers must. A setup opened
 * by openFile or written by saveSetup ends in rememberFile. View options travel from the stored
 * settings to the menu ticks in loadRemembered, and from a tick back to the settings and plots
 * through viewOptionChosen and setViewOption.
 */
#include "gui/app/MenuCommands.h"

#include "gui/dialogs/About.h"
#include "gui/app/MenuIds.h"
#include "gui/app/WindowParts.h"
#include "gui/views/BeamPlotView.h"
#include "gui/views/ElementEditor.h"
#include "gui/dialogs/OverwriteQuestion.h"
#include "gui/app/SetupDocument.h"
#include "gui/views/StabilityView.h"
#include "lib/analysis/beamcsv.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"

#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <string>

MenuCommands::MenuCommands(WindowParts& window, SetupDocument& document, BeamPlotView& beamPlot,
                           StabilityView& stability, ElementEditor& editor,
                           wxFileHistory& recentFiles)
    : w(window), document(document), beamPlot(beamPlot), stability(stability), editor(editor),
      recentFiles(recentFiles)
{
}

void MenuCommands::saveData()
{
    editor.commitCellEdit();
    wxFileDialog dialog(&w.frame, "Save file", wxEmptyString, wxEmptyString,
                        "dat files (*.dat)|*.dat|CSV files (*.csv)|*.csv", wxFD_SAVE);
    wxString fileName;
    if (dialog.ShowModal() == wxID_OK)
        fileName = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    if (fileName.empty() || !w.BeamPropagation)
        return;
    // A spreadsheet's file: asked for by its extension or by the dialog's
    // second filter.
    const bool csv = wxFileName(fileName).GetExt().Lower() == "csv"
                     || (dialog.GetFilterIndex() == 1 && wxFileName(fileName).GetExt().empty());
    // With the second filter, "beam" becomes "beam.csv", while "beam.dat" keeps its extension and
    // is written as a dat file: a typed extension outranks the filter.
    if (csv && wxFileName(fileName).GetExt().empty())
        fileName += ".csv";

    // The name goes to the file system in its own encoding, byte for byte;
    // a name that encoding cannot hold is refused rather than mangled.
    const wxCharBuffer native = fileName.fn_str();
    std::string reason;
    bool saved = false;
    // The name is not empty at this point, so a length of zero means the conversion failed.
    if (native.length() == 0)
        reason = "the name cannot be represented in the file system's encoding";
    else
        saved = csv ? BeamCsv::write(*w.BeamPropagation, std::string(native.data(), native.length()), &reason)
                    : w.BeamPropagation->writedata(std::string(native.data(), native.length()), &reason);
    if (!saved)
        wxMessageBox(wxString::Format("The plot data could not be saved to \"%s\":\n%s", fileName,
                                      wxString(reason.c_str(), *wxConvCurrent)),
                     "Save Plot Data", wxOK | wxICON_ERROR, &w.frame);
}

void MenuCommands::refreshPlots()
{
    stability.dropMap();
    w.beamChanged();
    stability.calculate();
}

void MenuCommands::about()
{
    About* box = new About(&w.frame, -1, wxEmptyString);
    box->ShowModal();
    // A dialog made with new outlives ShowModal(); without Destroy() each About would leave a
    // hidden one until the frame goes.
    box->Destroy();
}

void MenuCommands::writeBpath()
{
    if (w.Path)
        w.Path->write();
}

namespace {

const char* const setupWildcard = "Quon setups (*.quon)|*.quon|All files (*)|*";

// Folder and name as the dialog holds them; the toolkit's GTK dialog does
// not always put a path set from outside into GetPath().
wxString chosenFile(const wxFileDialog& dialog)
{
    return dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
}

}  // namespace

// A file opened or saved heads "Open Recent", in this run and the next.
void MenuCommands::rememberFile(const wxString& file)
{
    recentFiles.AddFileToHistory(file);
    // Flushed at once, so the list survives a run that ends abnormally.
    if (wxConfigBase* config = wxConfigBase::Get()) {
        recentFiles.Save(*config);
        config->Flush();
    }
}

bool MenuCommands::confirmDiscard()
{
    // Must come before modified(): the open cell may hold the only unsaved change.
    editor.commitCellEdit();
    if (!document.modified())
        return true;
    wxMessageDialog ask(&w.frame, "Save changes to " + document.displayName() + "?", "Quon",
                        wxYES_NO | wxCANCEL | wxICON_QUESTION);
    ask.SetYesNoCancelLabels("Save", "Don't Save", "Cancel");
    switch (ask.ShowModal()) {
    case wxID_YES:
        // A design without a name brings up the file dialog here, and cancelling that also stops
        // the command that asked.
        return saveSetup(false);
    case wxID_NO:
        return true;
    // Escape lands here too, so the design is kept unless one of the two other answers is given.
    default:
        return false;
    }
}

void MenuCommands::newSetup()
{
    if (confirmDiscard())
        document.newDesign();
}

void MenuCommands::openSetup()
{
    // Asked before the file dialog, so a design saved here stays saved and open if that dialog is
    // then cancelled.
    if (!confirmDiscard())
        return;
    wxFileDialog dialog(&w.frame, "Open Setup", wxEmptyString, wxEmptyString, setupWildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        openFile(chosenFile(dialog));
}

void MenuCommands::openRecent(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= recentFiles.GetCount())
        return;
    // The name is copied before the question, since a save made there puts another file at the
    // head of the list and shifts the positions.
    const wxString file = recentFiles.GetHistoryFile(static_cast<std::size_t>(index));
    if (confirmDiscard() && !openFile(file))
        recentFiles.RemoveFileFromHistory(static_cast<std::size_t>(index));
}

bool MenuCommands::openFile(const wxString& file)
{
    wxString message;
    if (!document.open(file, &message)) {
        wxMessageBox(message, "Open Setup", wxOK | wxICON_ERROR, &w.frame);
        return false;
    }
    // Reached only after a successful open, so an unreadable file does not enter the list.
    rememberFile(file);
    return true;
}

void MenuCommands::openExample(const wxString& file)
{
    if (!confirmDiscard())
        return;
    wxString message;
    // Examples skip rememberFile and so stay out of "Open Recent".
    if (!document.openAsNew(file, &message))
        wxMessageBox(message, "Open Example", wxOK | wxICON_ERROR, &w.frame);
}

void MenuCommands::openDropped(const wxString& file)
{
    if (confirmDiscard())
        openFile(file);
}

bool MenuCommands::saveSetup(bool askName)
{
    editor.commitCellEdit();
    wxString file = document.fileName();
    // A named design saved with askName false skips the dialog and goes straight back to its own
    // file.
    if (askName || file.empty()) {
        // Declining to replace the file of the final name goes back to a
        // new dialog for another name.
        wxString offered = file.empty() ? wxString("Untitled.quon") : wxFileName(file).GetFullName();
        // Empty for the first dialog, which then picks its own folder; after a refusal it holds
        // the folder last chosen.
        wxString offeredFolder;
        for (;;) {
            wxFileDialog dialog(&w.frame, "Save Setup", offeredFolder, offered, setupWildcard,
                                wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            if (dialog.ShowModal() != wxID_OK || dialog.GetFilename().empty())
                return false;
            file = chosenFile(dialog);
            // The dialog's own overwrite prompt concerns the name it held: "cavity" becomes
            // "cavity.quon" only here, so the next check is given both names.
            if (wxFileName(file).GetExt().empty())
                file += ".quon";
            if (OverwriteQuestion::allows(&w.frame, chosenFile(dialog), file, "Save Setup"))
                break;
            // The next dialog starts from the refused choice as it was entered, "cavity" rather
            // than "cavity.quon", ready for editing.
            offeredFolder = dialog.GetDirectory();
            offered = dialog.GetFilename();
        }
    }
    wxString reason;
    if (!document.save(file, &reason)) {
        wxMessageBox(wxString::Format("The setup could not be saved to \"%s\":\n%s", file, reason),
                     "Save Setup", wxOK | wxICON_ERROR, &w.frame);
        return false;
    }
    rememberFile(file);
    return true;
}

void MenuCommands::loadRemembered(wxMenu* recentMenu)
{
    // The menu is registered before Load(), which puts the names it reads into the menus known by
    // then.
    recentFiles.UseMenu(recentMenu);
    if (wxConfigBase* config = wxConfigBase::Get())
        recentFiles.Load(*config);
    w.viewOptions = ViewOptions::load();
    // The menu bar must already be made and hold these four check items.
    wxMenuBar* menus = w.frame_1_menubar;
    menus->Check(MenuIds::viewLegendId, w.viewOptions.showLegend);
    menus->Check(MenuIds::viewAxesWithTicksId, w.viewOptions.axesWithTicks);
    menus->Check(MenuIds::viewCurrentValuesId, w.viewOptions.markCurrentValues);
    menus->Check(MenuIds::viewElementPositionsId, w.viewOptions.showElementPositions);
}

void MenuCommands::viewOptionChosen(int id, bool on)
{
    ViewOptions& o = w.viewOptions;
    // Points into w.viewOptions itself, not a copy: id 551 yields the address of
    // markCurrentValues, and an id that is no View option yields null and changes nothing.
    bool* option = id == MenuIds::viewLegendId                ? &o.showLegend
                   : id == MenuIds::viewCurrentValuesId       ? &o.markCurrentValues
                   : id == MenuIds::viewElementPositionsId    ? &o.showElementPositions
                   : id == MenuIds::viewAxesWithTicksId       ? &o.axesWithTicks
                                                              : nullptr;
    if (option)
        setViewOption(*option, on);
}

// `option` must be a field of w.viewOptions, because save() stores that object; a flag from
// elsewhere would be set but not kept. It is set before the save and the redraws so that they work
// with the new value.
void MenuCommands::setViewOption(bool& option, bool on)
{
    option = on;
    w.viewOptions.save();
    beamPlot.rePlotBeam();
    stability.reDraw();
}
