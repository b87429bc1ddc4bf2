/*
 * Carries out menu commands for the main window, working on that window's model and views through
 * a reference kept from construction. Saving data passes a name from the file dialog to the
 * propagation object, which does the writing, and a refusal or failure ends in one message box.
 * The view commands change state first and redraw afterwards.
 */
#include "gui/MenuCommands.h"

#include "gui/About.h"
#include "gui/MainWindow.h"
#include "gui/StabilityView.h"
#include "lib/beampath.h"
#include "lib/propagation.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <iostream>
#include <string>

MenuCommands::MenuCommands(MainWindow& window) : w(window) {}

void MenuCommands::saveData()
{
    wxFileDialog dialog(&w, "Save file", wxEmptyString, wxEmptyString, "dat files (*.dat)|*.dat",
                        wxFD_SAVE);
    wxString fileName;
    if (dialog.ShowModal() == wxID_OK)
        fileName = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    // A cancelled dialog leaves the name empty, so cancelling and having no propagation both end
    // here without a message.
    if (fileName.empty() || !w.BeamPropagation)
        return;

    // The name goes to the file system in its own encoding, byte for byte;
    // a name that encoding cannot hold is refused rather than mangled.
    const wxCharBuffer native = fileName.fn_str();
    std::string reason;
    bool saved = false;
    if (native.length() == 0)
        reason = "the name cannot be represented in the file system's encoding";
    else
        saved = w.BeamPropagation->writedata(std::string(native.data(), native.length()), &reason);
    if (!saved)
        wxMessageBox(wxString::Format("The plot data could not be saved to \"%s\":\n%s", fileName,
                                      wxString(reason.c_str(), *wxConvCurrent)),
                     "Save Plot Data", wxOK | wxICON_ERROR, &w);
}

void MenuCommands::refreshPlots()
{
    w.stabilityView->dropMap();
    w.plotBeam();
    w.calculateStabilityDiagram();
}

void MenuCommands::about()
{
    About* box = new About(&w, -1, wxEmptyString);
    box->ShowModal();
    // A wxWidgets window made with new is released through Destroy(), not delete.
    box->Destroy();
}

void MenuCommands::writeBpath()
{
    if (w.Path)
        w.Path->write();
}

void MenuCommands::setViewOption(bool& option, bool on)
{
    // The assignment must precede save(), which reads the fields of viewOptions: an option that is
    // not one of those fields would change but not be stored.
    option = on;
    w.viewOptions.save();
    w.rePlotBeam();
    w.reDrawStabilityDiagram();
}

void MenuCommands::notImplemented()
{
    std::cout << "Not implemented yet." << std::endl;
}
