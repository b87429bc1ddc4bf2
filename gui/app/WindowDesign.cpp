#include "gui/app/WindowDesign.h"

#include "gui/app/WindowParts.h"
#include "gui/views/CavityView.h"
#include "gui/views/ElementEditor.h"
#include "gui/views/StabilityView.h"
#include "lib/analysis/propagation.h"
#include "lib/io/numbertext.h"
#include "lib/optics/beampath.h"

#include <limits>
#include <memory>

WindowDesign::WindowDesign(WindowParts& parts, CavityView& cavity, StabilityView& stability,
                           ElementEditor& editor)
    : w(parts), cavity(cavity), stability(stability), editor(editor)
{
}

Setup WindowDesign::snapshot() const
{
    Setup setup = w.Path ? Setup::fromPath(*w.Path) : Setup();
    setup.description = text;
    double micrometres = 0.0;
    const std::string typed(w.WavelengthText->GetValue().utf8_str());
    // A field that is not a number is kept as not-a-number: the file says
    // that the wavelength was not valid rather than invent one.
    setup.wavelength = numbertext::parseWholeNumber(typed, micrometres)
                           ? micrometres
                           : std::numeric_limits<double>::quiet_NaN();
    setup.initialBeam = cavity.typedInitialBeam();
    setup.diagram = stability.chosenAxes();
    return setup;
}

bool WindowDesign::apply(const Setup& setup, wxString* message)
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
    stability.dropMap();
    delete w.Path;
    w.Path = path.release();
    if (w.BeamPropagation)
        w.BeamPropagation->setBeamPath(w.Path);
    text = setup.description;

    cavity.showConfiguration(setup.configuration);
    w.WavelengthText->ChangeValue(
        wxString::FromAscii(numbertext::formatShortest(setup.wavelength).c_str()));
    cavity.showTypedInitialBeam(setup.initialBeam);
    editor.refreshList();
    // Another design starts at its first element, whatever the last one
    // was scrolled to.
    if (w.elementList->GetCount() > 0)
        w.elementList->SetFirstItem(0);
    editor.fillTable();
    stability.chooseAxes(setup.diagram);
    w.pathChanged();
    return true;
}
