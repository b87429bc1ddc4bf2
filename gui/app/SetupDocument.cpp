#include "gui/app/SetupDocument.h"

#include "gui/views/CavityView.h"
#include "gui/app/EditHistory.h"
#include "gui/views/ElementEditor.h"
#include "gui/app/MainWindow.h"
#include "gui/views/StabilityView.h"
#include "lib/io/numbertext.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/design/setupfile.h"
#include "lib/analysis/stability.h"

#include <wx/filename.h>

#include <string>

const char* const SetupDocument::programTitle = "Quon - Gaussian Beam Propagation Calculator";

namespace {

std::string native(const wxString& file)
{
    const wxCharBuffer name = file.fn_str();
    return std::string(name.data(), name.length());
}

}  // namespace

SetupDocument::SetupDocument(MainWindow& window) : w(window) {}

Setup SetupDocument::snapshot() const
{
    Setup setup = w.Path ? Setup::fromPath(*w.Path) : Setup();
    setup.description = description;
    double micrometres = 0.0;
    const std::string typed(w.WavelengthText->GetValue().utf8_str());
    // A field that is not a number is kept as not-a-number: the file says
    // that the wavelength was not valid rather than invent one.
    setup.wavelength = numbertext::parseWholeNumber(typed, micrometres)
                           ? micrometres
                           : std::numeric_limits<double>::quiet_NaN();
    setup.initialBeam = w.cavityView->typedInitialBeam();
    setup.diagram = w.stabilityView->chosenAxes();
    return setup;
}

bool SetupDocument::apply(const Setup& setup, wxString* message)
{
    std::string why;
    std::unique_ptr<BeamPath> path = setup.toPath(&why);
    if (!path) {
        if (message)
            *message = wxString::FromUTF8(why.c_str());
        return false;
    }
    // Nothing may point into the old path once it is gone.
    w.CurrentMatrix = nullptr;
    w.stabilityView->dropMap();
    delete w.Path;
    w.Path = path.release();
    if (w.BeamPropagation)
        w.BeamPropagation->setBeamPath(w.Path);
    description = setup.description;

    w.cavityView->showConfiguration(setup.configuration);
    w.WavelengthText->ChangeValue(
        wxString::FromAscii(numbertext::formatShortest(setup.wavelength).c_str()));
    w.cavityView->showTypedInitialBeam(setup.initialBeam);
    w.elementEditor->refreshList();
    // Another design starts at its first element, whatever the last one
    // was scrolled to.
    if (w.elementList->GetCount() > 0)
        w.elementList->SetFirstItem(0);
    w.elementEditor->fillTable();
    w.stabilityView->chooseAxes(setup.diagram);
    w.testStability();
    return true;
}

void SetupDocument::newDesign()
{
    Setup empty;
    apply(empty, nullptr);
    file.clear();
    markSaved();
}

bool SetupDocument::open(const wxString& name, wxString* message)
{
    const SetupFile::ReadResult read = SetupFile::read(native(name));
    if (!read) {
        if (message)
            *message = wxString::FromUTF8(read.message.c_str());
        return false;
    }
    wxString why;
    if (!apply(*read.setup, &why)) {
        if (message)
            *message = name + ": " + why;
        return false;
    }
    file = name;
    markSaved();
    return true;
}

bool SetupDocument::openAsNew(const wxString& name, wxString* message)
{
    if (!open(name, message))
        return false;
    file.clear();
    markSaved();
    return true;
}

bool SetupDocument::showAsNew(const Setup& setup, wxString* message)
{
    if (!apply(setup, message))
        return false;
    file.clear();
    markSaved();
    saved = Setup();
    changed = true;
    w.SetTitle(title());
    return true;
}

bool SetupDocument::restore(const wxString& copy, const wxString& belongsTo)
{
    if (!open(copy, nullptr))
        return false;
    file = belongsTo;
    // Compared with what its file holds (the empty design the window starts
    // with when there is none), and marked changed whatever that holds: the
    // copy was kept because there were unsaved changes, and the user decides
    // whether to save them.
    const SetupFile::ReadResult onDisk =
        belongsTo.empty() ? SetupFile::ReadResult() : SetupFile::read(native(belongsTo));
    saved = onDisk ? *onDisk.setup : Setup();
    changed = true;
    w.SetTitle(title());
    w.editHistory->start(false);
    return true;
}

bool SetupDocument::save(const wxString& name, wxString* reason)
{
    std::string why;
    const Setup current = snapshot();
    if (!SetupFile::save(current, native(name), &why)) {
        if (reason)
            *reason = wxString(why.c_str(), *wxConvCurrent);
        return false;
    }
    file = name;
    saved = current;
    changed = false;
    w.SetTitle(title());
    w.editHistory->markSaved();
    return true;
}

void SetupDocument::markSaved()
{
    saved = snapshot();
    changed = false;
    w.SetTitle(title());
    // A design newly shown (new, opened) starts its own history.
    w.editHistory->start(true);
}

bool SetupDocument::modified() const
{
    return changed;
}

void SetupDocument::noteChange()
{
    noteChange(snapshot());
}

void SetupDocument::noteChange(const Setup& current)
{
    const bool now = current != saved;
    if (now && !w.recoveryTimer.IsRunning())
        w.recoveryTimer.StartOnce(2000);
    if (now == changed)
        return;
    changed = now;
    w.SetTitle(title());
}

bool SetupDocument::editDescription()
{
    wxTextEntryDialog ask(&w, "What the design is:", "Description",
                          wxString::FromUTF8(description.c_str()),
                          wxOK | wxCANCEL | wxCENTRE | wxTE_MULTILINE);
    if (ask.ShowModal() != wxID_OK)
        return false;
    const std::string now(ask.GetValue().utf8_str());
    if (now == description)
        return false;
    description = now;
    noteChange();
    return true;
}

wxString SetupDocument::displayName() const
{
    return file.empty() ? wxString("Untitled") : wxFileName(file).GetFullName();
}

wxString SetupDocument::title() const
{
    // The title at start stays the program's own; once an untitled design
    // holds changes, the title says so, as closing will ask about them.
    if (file.empty())
        return changed ? "*" + displayName() + " - " + programTitle : wxString(programTitle);
    return (changed ? "*" : "") + displayName() + " - " + programTitle;
}
