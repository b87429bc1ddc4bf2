/*
 * Gives the window's controls their help texts and shows a requested text in a pop-up held inside
 * the display. attach() installs the help provider and then hands over the texts, many of them as
 * tooltips as well. enter() starts the toolkit's mode in which a click on a control asks for its
 * help, which ends in the provider's ShowHelp(). The provider remembers the last text and the open
 * tip, and the two query functions read them back.
 */
#include "gui/app/ContextHelp.h"

#include "gui/app/WindowParts.h"

#include <wx/cshelp.h>
#include <wx/display.h>
#include <wx/tipwin.h>

#include <algorithm>
#include <utility>

namespace {

// The toolkit's simple provider, remembering what it was last asked to show:
// the pop-up it shows has no way to read its text back.
class RememberingHelpProvider : public wxSimpleHelpProvider {
public:
    // Without a text, or when the window is not a wxWindow, the base class decides what happens,
    // and the remembered text and tip stay as they were.
    bool ShowHelp(wxWindowBase* window) override
    {
        const wxString text = GetHelp(window);
        wxWindow* control = dynamic_cast<wxWindow*>(window);
        if (text.empty() || !control)
            return wxSimpleHelpProvider::ShowHelp(window);
        shown = text;
        // The old tip has to close before the new one is stored: a tip clears this same pointer as
        // it closes, and doing so later would wipe out the pointer to its successor.
        if (tip)
            tip->Close();
        // The toolkit's own tip is 100 px wide, so a long text grows tall
        // enough to run off the screen below the pointer. Wider, and moved
        // back inside the display the pointer is on.
        tip = new wxTipWindow(control, text, control->FromDIP(360), &tip);
        // A pointer position outside every display gives wxNOT_FOUND, in which case the first
        // display is used.
        const int display = wxDisplay::GetFromPoint(wxGetMousePosition());
        const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
                                .GetClientArea();
        wxRect at = tip->GetScreenRect();
        // GetRight() is the last pixel inside the area, hence the + 1. On an area from 0 to 1919,
        // a tip 400 wide at x = 1700 moves to 1920 - 400 = 1520. If the tip is larger than the
        // area, the outer max wins and its left and top edges stay visible.
        at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - at.width));
        at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - at.height));
        tip->Move(at.GetPosition());
        return true;
    }

    // Stays set after the tip has closed; empty until a first text has been shown.
    wxString shown;
    wxTipWindow* tip = nullptr;  // the tip on show; cleared by the tip when it closes
};

// Returns the program's help provider, installing it when there is none yet or when one of another
// type is in place; the cast gives null in both cases. Set() hands back the previous provider,
// which then belongs to the caller and is deleted here. Help texts held by that provider go with
// it.
RememberingHelpProvider* provider()
{
    RememberingHelpProvider* own = dynamic_cast<RememberingHelpProvider*>(wxHelpProvider::Get());
    if (!own) {
        own = new RememberingHelpProvider();
        delete wxHelpProvider::Set(own);  // the toolkit deletes the last one at exit
    }
    return own;
}

// With tooltip false the text is reachable only through context help, and a tooltip the control
// already has is left alone.
void give(wxWindow* control, const wxString& text, bool tooltip = true)
{
    control->SetHelpText(text);
    if (tooltip)
        control->SetToolTip(text);
}

// A format string, not a finished text: each use must go through wxString::Format() with the axis
// name for its one %s. A literal percent sign added here would have to be doubled.
const char* const rangeHelp =
    "The full width of the sweep of the %s axis, in the parameter's own unit (mm for a length, "
    "rad for an angle), centred on the parameter's current value: 20 around d = 100 mm sweeps "
    "90 mm to 110 mm. Any real number from 0 up, typed with a point; the arrows step along 1, 2, "
    "5 of each decade.";

}  // namespace

void ContextHelp::attach(WindowParts& w)
{
    // SetHelpText() passes the text to whichever provider is current, so this one must be
    // installed before the first give(); texts set earlier would not be found in it.
    provider();

    give(w.label_3, "The beam radius along one pass of the path.");
    // The plots speak through their hover readout, which a tooltip would
    // cover: their help comes only when asked for.
    give(w.beamPlotPanel,
         "The beam radius w (mm) of the x plane (red) and the y plane (green) along one pass of "
         "the path, from element 0 on the left. When there is no beam, a message says why.",
         false);
    give(w.label_4, "The elements of the path, in the order the beam meets them.");
    give(w.elementList,
         "The elements in path order: the first is the one the beam meets first. Select one to "
         "edit its parameters below.");
    give(w.AddButton, "Adds an element of a chosen kind at the end, at the beginning or after "
                      "the selected element.");
    give(w.RemoveButton, "Removes the selected element.");
    give(w.UpButton, "Moves the selected element one place towards the start of the path.");
    give(w.DownButton, "Moves the selected element one place towards the end of the path.");
    give(w.label_5, "The parameters of the selected element.");
    give(w.elementDataTable,
         "The parameters of the selected element with their units: lengths in mm, angles in rad. "
         "Type a value and press Enter.");
    give(w.label_11, "How the path is closed, the wavelength and the beam at the reference plane.");
    give(w.panel_2, "How the path is closed.");
    give(w.ConfigurationChoice,
         "Linear: a standing-wave cavity between two end mirrors. Ring: the beam returns from the "
         "last element to the first. Open: a beam you give enters at the first element.");
    give(w.label_8, "The vacuum wavelength in micrometres.");
    give(w.WavelengthText, "The vacuum wavelength in micrometres (1.064 for Nd:YAG).");
    give(w.label_17, "The beam at the reference plane, in front of the first element.");
    give(w.label_15, "The x plane.");
    give(w.label_16, "The y plane.");
    give(w.label_9, "The beam radius w (mm) at the reference plane.");
    give(w.label_10, "The wavefront radius R (mm) at the reference plane; -1 is a plane wavefront.");
    // The x and y fields share each of these templates, so a change of wording reaches both
    // planes; the axis letter is filled in below.
    const wxString wHelp =
        "The beam radius w (mm) of the %s plane at the reference plane, in front of the first "
        "element: the eigen beam of a cavity, or the beam you type for an open path.";
    const wxString rHelp =
        "The wavefront radius R (mm) of the %s plane at the reference plane: positive behind "
        "the waist, -1 for a plane wavefront. The eigen beam of a cavity, or typed for an open path.";
    // The result fields' tooltips show their whole numbers (CavityView).
    give(w.InnitialWXText, wxString::Format(wHelp, "x"), false);
    give(w.InnitialWYText, wxString::Format(wHelp, "y"), false);
    give(w.InnitialRXText, wxString::Format(rHelp, "x"), false);
    give(w.InnitialRYText, wxString::Format(rHelp, "y"), false);
    // The superscript two lies outside ASCII. FromUTF8() decodes it the same way everywhere, while
    // the plain conversion would depend on the locale.
    give(w.labelM2, wxString::FromUTF8("The beam quality factor M\u00b2 of the beam at the reference plane."));
    const wxString m2Help = wxString::FromUTF8(
        "The beam quality factor M\u00b2 of the %s plane (at least 1; empty is 1). An open path's "
        "beam of M\u00b2 > 1 is followed as its embedded Gaussian, and the plot shows the real "
        "radius, M times wider. A cavity's eigen mode is an ideal Gaussian: 1.");
    give(w.InnitialM2XText, wxString::Format(m2Help, "x"));
    give(w.InnitialM2YText, wxString::Format(m2Help, "y"));
    give(w.label_2, "The system matrix of each plane: the round trip of a cavity from the "
                    "reference plane, the single pass of an open path.");
    // Holds only what differs between the eight fields. The loop below appends the common
    // stability sentence: with A = 0.5 and D = 0.7 the half sum is 0.6 and the plane is stable,
    // with A = 1.5 and D = 1 it is 1.25 and not stable.
    const std::pair<wxTextCtrl*, const char*> cells[] = {
        {w.textSystemMatrixAX, "A of the x plane (dimensionless)."},
        {w.textSystemMatrixBX, "B of the x plane (mm)."},
        {w.textSystemMatrixCX, "C of the x plane (1/mm)."},
        {w.textSystemMatrixDX, "D of the x plane (dimensionless)."},
        {w.textSystemMatrixAY, "A of the y plane (dimensionless)."},
        {w.textSystemMatrixBY, "B of the y plane (mm)."},
        {w.textSystemMatrixCY, "C of the y plane (1/mm)."},
        {w.textSystemMatrixDY, "D of the y plane (dimensionless)."},
    };
    for (const auto& cell : cells)
        give(cell.first,
             wxString(cell.second)
                 + " A plane is stable when -1 <= (A + D) / 2 <= 1.",
             false);
    // The plane names in front of the matrix rows (and the empty labels
    // under them) have no member of their own.
    for (wxWindow* child : w.frame.GetChildren()) {
        // Only direct children of the frame are visited. A label that already has a help text is
        // skipped, so the texts given above are not overwritten; moving this loop ahead of them
        // would change which labels it fills.
        wxStaticText* label = dynamic_cast<wxStaticText*>(child);
        if (!label || !label->GetHelpText().empty())
            continue;
        // The label's visible text is the only thing to recognise it by. If the "x" and "y"
        // captions are renamed, these comparisons must follow, or the labels get no help.
        const wxString plane = label->GetLabel();
        if (plane == "x" || plane == "y")
            give(label, "The system matrix of the " + plane + " plane: A B over C D.");
        else if (plane.empty())
            give(label, "The system matrices: A B over C D, the x plane left, the y plane right.");
    }
    give(w.label_12, "Where the cavity is stable over two parameters.");
    give(w.stabilityDiagramPanel,
         "Red where the cavity is stable in both planes, over the two chosen parameters. Click "
         "into it to set both parameters to the clicked point.",
         false);
    give(w.label_6, "The parameter along the x axis of the stability diagram.");
    give(w.StabilityXChoice, "The parameter along the x axis of the stability diagram.");
    give(w.label_13, wxString::Format(rangeHelp, "x"));
    give(w.StabilityXRange, wxString::Format(rangeHelp, "x"));
    // The range control is made of several windows, and help is looked up for the one under the
    // pointer, so each part gets the text itself.
    for (wxWindow* part : w.StabilityXRange->GetChildren())  // the field and its arrows
        give(part, wxString::Format(rangeHelp, "x"));
    give(w.label_7, "The parameter along the y axis of the stability diagram.");
    give(w.StabilityYChoice, "The parameter along the y axis of the stability diagram.");
    give(w.label_14, wxString::Format(rangeHelp, "y"));
    give(w.StabilityYRange, wxString::Format(rangeHelp, "y"));
    for (wxWindow* part : w.StabilityYRange->GetChildren())  // the field and its arrows
        give(part, wxString::Format(rangeHelp, "y"));
    give(w.generateStabilityButton,
         "Computes the stability diagram of the chosen parameters around their current values.");
}

void ContextHelp::enter(WindowParts& w)
{
    // The argument true starts the help mode inside the constructor, which returns only when the
    // mode has ended, so a local object lives long enough.
    wxContextHelp help(&w.frame, true);
}

wxString ContextHelp::lastShown()
{
    // Empty if nothing has been shown yet. Asking also installs the provider if it is not in
    // place.
    return provider()->shown;
}

wxTipWindow* ContextHelp::tipOnShow()
{
    // Null when no tip is open. The tip destroys itself when it closes, so a caller must neither
    // delete the pointer nor keep it.
    return provider()->tip;
}
