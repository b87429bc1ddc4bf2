/*
 * Builds the column for configuration, wavelength, initial beam and system matrices, reads what
 * the user types there and writes the results back. The beam fields serve two purposes: on an open
 * path they are input, for a cavity they show its computed beam. adaptTo() switches between the
 * two, with showingOpen as the current state and typedBeam as the store for typed texts while a
 * cavity is shown. Each evaluation arrives through observe() and goes to showResults() and
 * showBeam(), which leave the beam fields of an open path alone. Code that wants the user's beam
 * whatever is on show has to ask the typed... methods, which choose between fields and store.
 */
#include "gui/views/CavityView.h"

#include "gui/app/WindowParts.h"
#include "lib/optics/pathconfiguration.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/beamanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// With the digits the preferences ask for.
wxString fixedText(double value, int digits)
{
    return wxString::FromAscii(numbertext::formatFixed(value, digits).c_str());
}

// The wavelength and the initial beam count only when the whole text is a
// number; a half-typed "1e" or an empty field must not feed the beam.
bool wholeNumber(const wxTextCtrl* field, double& value)
{
    // The buffer points into the string's own cache: keep the string.
    const wxString text = field->GetValue();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return numbertext::parseWholeNumber(std::string(utf8.data(), utf8.length()), value);
}

// An M^2 field: empty is an ideal Gaussian; otherwise a finite number of at
// least 1, as a setup file takes it.
bool beamQuality(const wxString& text, double& value)
{
    // Tested before parsing, as an empty text is valid here although it is no number.
    if (text.empty()) {
        value = 1.0;
        return true;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The number is parsed into `value` before its range is tested, so callers may use it only
    // when the result is true. "0.8" fails the lower bound, "inf" would pass it and is stopped by
    // isfinite, and a NaN fails the comparison itself.
    return numbertext::parseWholeNumber(std::string(utf8.data(), utf8.length()), value) && value >= 1.0
           && std::isfinite(value);
}

}  // namespace

CavityView::CavityView(WindowParts& window) : w(window) {}

void CavityView::create(wxSizer* column)
{
    wxFrame* const frame = &w.frame;
    w.label_11 = new wxStaticText(frame, wxID_ANY, "Cavity Properties");
    // selectedConfiguration reads the items in this order.
    wxArrayString configurationChoices;
    for (BeamPath::configuration c : PathConfiguration::all())
        configurationChoices.Add(PathConfiguration::title(c));
    // panel_2 is not made here; it has to exist before create() is called.
    w.ConfigurationChoice = new wxRadioBox(w.panel_2, wxID_ANY, "Configuration", wxDefaultPosition,
                                           wxDefaultSize, configurationChoices, 0, wxRA_SPECIFY_ROWS);
    w.label_8 = new wxStaticText(frame, wxID_ANY, "Wavelength (micron):");
    w.WavelengthText = new wxTextCtrl(frame, 30, "1");
    w.label_17 = new wxStaticText(frame, wxID_ANY, "Parameter");
    w.label_15 = new wxStaticText(frame, wxID_ANY, "Axis x");
    w.label_16 = new wxStaticText(frame, wxID_ANY, "Axis y");
    w.label_9 = new wxStaticText(frame, wxID_ANY, "Innitial w (mm):");
    // Read-only is just the starting state: adaptTo() sets the editability of all the beam fields
    // by configuration.
    w.InnitialWXText = new wxTextCtrl(frame, 555, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxTE_READONLY);
    w.InnitialWYText = new wxTextCtrl(frame, wxID_ANY, wxEmptyString);
    w.label_10 = new wxStaticText(frame, wxID_ANY, "Innitial R (mm):");
    w.InnitialRXText = new wxTextCtrl(frame, 556, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxTE_READONLY);
    w.InnitialRYText = new wxTextCtrl(frame, wxID_ANY, wxEmptyString);
    w.labelM2 = new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("M\u00b2:"));
    w.InnitialM2XText = new wxTextCtrl(frame, wxID_ANY, "1");
    w.InnitialM2YText = new wxTextCtrl(frame, wxID_ANY, "1");
    w.label_2 = new wxStaticText(frame, wxID_ANY, "System Matrix: ");
    for (wxTextCtrl** cell : {&w.textSystemMatrixAX, &w.textSystemMatrixBX, &w.textSystemMatrixCX,
                              &w.textSystemMatrixDX, &w.textSystemMatrixAY, &w.textSystemMatrixBY,
                              &w.textSystemMatrixCY, &w.textSystemMatrixDY})
        *cell = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);

    w.ConfigurationChoice->SetSelection(0);
    w.panel_2->SetMinSize(wxSize(150, 170));
    w.label_15->SetMinSize(wxSize(80, 14));
    // Wide enough for "%f" of any value up to a million either way.
    // The toolkit's entries keep a padding and a border on either side.
    const int resultWidth = w.textSystemMatrixAX->GetTextExtent("-1000000.000000").x + 24;
    // The larger width wins, so no field gets narrower than its own minimum; -1 leaves the height
    // to the toolkit.
    for (wxTextCtrl* field : resultFields())
        field->SetMinSize(wxSize(std::max(resultWidth, field->GetMinSize().x), -1));
    // The column headers stand over the columns of the fields below them.
    const int rowLabelWidth = std::max({w.label_9->GetBestSize().x, w.label_10->GetBestSize().x,
                                        w.labelM2->GetBestSize().x});
    w.label_17->SetMinSize(wxSize(std::max(90, rowLabelWidth), 20));
    // Every row below is a sizer of its own, so only the label widths line the columns up. With
    // the widest label's width, the fields of this row do not start further left than those above.
    w.labelM2->SetMinSize(wxSize(rowLabelWidth, -1));

    column->Add(w.label_11, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    wxBoxSizer* configuration = new wxBoxSizer(wxHORIZONTAL);
    configuration->Add(w.ConfigurationChoice, 0, 0, 0);
    w.panel_2->SetSizer(configuration);
    wxBoxSizer* settings = new wxBoxSizer(wxHORIZONTAL);
    settings->Add(w.panel_2, 0, 0, 0);

    // Result fields share the width they are given, and each is at least
    // as wide as the longest result text of an ordinary design.
    wxBoxSizer* fields = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* wavelength = new wxBoxSizer(wxHORIZONTAL);
    wavelength->Add(w.label_8, 0, wxALIGN_CENTER_VERTICAL, 0);
    wavelength->Add(w.WavelengthText, 0, wxEXPAND, 0);
    fields->Add(wavelength, 0, wxEXPAND, 0);
    wxBoxSizer* headers = new wxBoxSizer(wxHORIZONTAL);
    headers->Add(w.label_17, 0, wxEXPAND, 0);
    headers->Add(w.label_15, 1, 0, 0);
    headers->Add(w.label_16, 1, wxEXPAND, 0);
    fields->Add(headers, 1, wxEXPAND, 0);
    // Label first, then the x and the y field, matching the order of the headers above them.
    const std::pair<wxStaticText*, std::pair<wxTextCtrl*, wxTextCtrl*>> rows[] = {
        {w.label_9, {w.InnitialWXText, w.InnitialWYText}},
        {w.label_10, {w.InnitialRXText, w.InnitialRYText}},
        {w.labelM2, {w.InnitialM2XText, w.InnitialM2YText}},
    };
    for (const auto& row : rows) {
        wxBoxSizer* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(row.first, 0, wxALIGN_CENTER_VERTICAL, 0);
        line->Add(row.second.first, 1, wxALIGN_CENTER_VERTICAL, 0);
        line->Add(row.second.second, 1, wxALIGN_CENTER_VERTICAL, 0);
        fields->Add(line, 2, wxEXPAND, 0);
    }
    settings->Add(fields, 1, wxEXPAND, 0);
    column->Add(settings, 0, wxEXPAND, 0);

    // The two planes' matrices side by side under their caption, each as
    // A B over C D with the plane's name in front of its first row.
    wxFlexGridSizer* matrixGrid = new wxFlexGridSizer(2, 6, 0, 0);
    // Columns 0 and 3 hold the plane names and keep their width; the four columns of matrix cells
    // share the rest.
    for (int col : {1, 2, 4, 5})
        matrixGrid->AddGrowableCol(static_cast<size_t>(col), 1);
    // Laid out as on screen, not in the order A, B, C, D: row r of plane p sits at [r][2p] and
    // [r][2p + 1]. For r = 1 and p = 1 these are [1][2] and [1][3], the C and D of y.
    wxTextCtrl* const cells[2][4] = {
        {w.textSystemMatrixAX, w.textSystemMatrixBX, w.textSystemMatrixAY, w.textSystemMatrixBY},
        {w.textSystemMatrixCX, w.textSystemMatrixDX, w.textSystemMatrixCY, w.textSystemMatrixDY}};
    for (int r = 0; r < 2; ++r) {
        for (int plane = 0; plane < 2; ++plane) {
            // The second row gets an empty label rather than none: the grid fills its cells in the
            // order of the Add calls, so a missing one would shift all that follow.
            const wxString name = r == 0 ? (plane == 0 ? "x" : "y") : "";
            matrixGrid->Add(new wxStaticText(frame, wxID_ANY, name), 0,
                            wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
            matrixGrid->Add(cells[r][2 * plane], 1, wxEXPAND, 0);
            matrixGrid->Add(cells[r][2 * plane + 1], 1, wxEXPAND, 0);
        }
    }
    wxBoxSizer* matrix = new wxBoxSizer(wxVERTICAL);
    matrix->Add(w.label_2, 0, 0, 0);
    matrix->Add(matrixGrid, 0, wxEXPAND, 0);
    column->Add(matrix, 0, wxEXPAND, 0);
}

void CavityView::observe()
{
    evaluated = w.evaluation.subscribe([this](const Evaluation& e) {
        // The matrices are rewritten only when the path changed, the beam on every evaluation,
        // since it also depends on the wavelength. showBeam() comes second and has the last word
        // on the beam fields: it empties them for a cavity without a beam, which showResults()
        // passes over.
        if (e.pathChanged())
            showResults(e.analysis());
        showBeam(e.analysis());
    });
}

std::optional<BeamPath::configuration> CavityView::selectedConfiguration() const
{
    // Without a selection the index is -1, so the sign is tested before the cast to an unsigned
    // type. An index past the list gives no configuration either.
    const int item = w.ConfigurationChoice->GetSelection();
    if (item < 0 || static_cast<std::size_t>(item) >= PathConfiguration::all().size())
        return std::nullopt;
    return PathConfiguration::all()[static_cast<std::size_t>(item)];
}

std::vector<wxTextCtrl*> CavityView::beamFields() const
{
    // The order is relied on elsewhere: showBeam() finds plane p at 2p (w) and 2p + 1 (R), and the
    // typed texts are stored in the same sequence.
    return {w.InnitialWXText, w.InnitialRXText, w.InnitialWYText, w.InnitialRYText};
}

std::vector<wxTextCtrl*> CavityView::typedFields() const
{
    // Beam fields at 0 to 3, then M² for x at 4 and for y at 5. typedBeam and the texts handed in
    // and out are indexed this way, so a new field or another order has to be followed in all the
    // typed... methods.
    std::vector<wxTextCtrl*> fields = beamFields();
    fields.push_back(w.InnitialM2XText);
    fields.push_back(w.InnitialM2YText);
    return fields;
}

std::vector<wxTextCtrl*> CavityView::resultFields() const
{
    // The M² fields are left out, since no evaluation writes a result to them.
    std::vector<wxTextCtrl*> fields = beamFields();
    for (wxTextCtrl* f : {w.textSystemMatrixAX, w.textSystemMatrixBX, w.textSystemMatrixCX,
                          w.textSystemMatrixDX, w.textSystemMatrixAY, w.textSystemMatrixBY,
                          w.textSystemMatrixCY, w.textSystemMatrixDY})
        fields.push_back(f);
    return fields;
}

void CavityView::refreshTooltips()
{
    for (wxTextCtrl* field : resultFields()) {
        const wxString text = field->GetValue();
        // The tooltip repeats the whole text, which helps where a field is too narrow for it.
        // Equal tooltips are not set again, as this runs on every evaluation.
        if (field->GetToolTipText() != text)
            field->SetToolTip(text);
    }
}

bool CavityView::configurationChosen()
{
    // With no valid selection nothing is touched, neither the path nor the fields.
    const std::optional<BeamPath::configuration> configuration = selectedConfiguration();
    if (!configuration)
        return false;
    if (w.Path)
        w.Path->setConfiguration(*configuration);
    // The order matters: path and fields are both switched before pathChanged() reports it, so
    // what follows from that call finds the new configuration and, for an open path, the typed
    // beam back in its fields.
    adaptTo(*configuration);
    w.pathChanged();
    return true;
}

void CavityView::adaptTo(BeamPath::configuration configuration)
{
    // Acts on the change between open and cavity, not on the configuration alone. From one cavity
    // to another, or when called twice with the same value, neither branch is taken; otherwise a
    // second call for a cavity would store the computed beam as if it had been typed.
    const bool open = configuration == BeamPath::open;
    // The fields show the cavity's beam from now on: what the user typed
    // for the open path is kept aside, and returns with the open path.
    if (showingOpen && !open) {
        typedBeam.emplace();
        for (wxTextCtrl* field : typedFields())
            typedBeam->push_back(field->GetValue());
    } else if (!showingOpen && open && typedBeam) {
        // Reached only with stored texts. Without them the fields keep what they last showed, so
        // the cavity's beam becomes the starting point of the open path.
        const std::vector<wxTextCtrl*> fields = typedFields();
        for (std::size_t k = 0; k < fields.size() && k < typedBeam->size(); ++k)
            fields[k]->ChangeValue((*typedBeam)[k]);
        // From here on the fields themselves hold the typed beam, and an old copy must not linger
        // beside them.
        typedBeam.reset();
    }
    // Only after the branches above, which compare the old state with the new one.
    showingOpen = open;
    // A cavity's eigen modes are ideal Gaussians.
    w.InnitialM2XText->SetEditable(open);
    w.InnitialM2YText->SetEditable(open);
    if (!open)
        for (wxTextCtrl* field : {w.InnitialM2XText, w.InnitialM2YText})
            if (field->GetValue() != "1")
                field->ChangeValue("1");
    w.InnitialWXText->SetEditable(open);
    w.InnitialRXText->SetEditable(open);
    w.InnitialWYText->SetEditable(open);
    w.InnitialRYText->SetEditable(open);
    // Stability belongs to a cavity, so these controls are off for an open path. They are not made
    // by create() here and have to exist before the first call.
    w.StabilityXChoice->Enable(!open);
    w.StabilityXRange->Enable(!open);
    w.StabilityYChoice->Enable(!open);
    w.StabilityYRange->Enable(!open);
    w.generateStabilityButton->Enable(!open);
}

std::optional<double> CavityView::wavelength() const
{
    // Typed in micrometres; every beam formula takes millimetres.
    double micrometres = 0.0;
    // Written as !(x > 0) so that a NaN is refused along with zero and negative numbers.
    if (!wholeNumber(w.WavelengthText, micrometres) || !(micrometres > 0.0)
        || !std::isfinite(micrometres))
        return std::nullopt;
    // A typed 1.064 becomes 0.001064.
    return micrometres * 0.001;
}

bool CavityView::initialBeam(Q& qx, Q& qy, double* m2x, double* m2y) const
{
    double rx = 0.0;
    double wx = 0.0;
    double ry = 0.0;
    double wy = 0.0;
    double mx = 1.0;
    double my = 1.0;
    // All six fields have to be valid, or the call fails before any of the caller's variables is
    // written.
    if (!(wholeNumber(w.InnitialRXText, rx) && wholeNumber(w.InnitialWXText, wx)
          && wholeNumber(w.InnitialRYText, ry) && wholeNumber(w.InnitialWYText, wy)
          && beamQuality(w.InnitialM2XText->GetValue(), mx)
          && beamQuality(w.InnitialM2YText->GetValue(), my)))
        return false;
    // An invalid wavelength does not make the call fail: both q are then built with 0, and a
    // caller who needs to know has to ask wavelength() itself.
    const double lambda = wavelength().value_or(0.0);
    qx = Q(lambda);
    qy = Q(lambda);
    // The typed radius is the real beam's; q is its embedded Gaussian.
    qx.setRw(rx, mx == 1.0 ? wx : wx / std::sqrt(mx));
    // With M² = 4 a typed w of 2 gives an embedded w of 2 / sqrt(4) = 1. R is passed on as typed,
    // because both beams share their wavefront curvature.
    qy.setRw(ry, my == 1.0 ? wy : wy / std::sqrt(my));
    // The M² outputs are optional; a caller that does not need them passes null.
    if (m2x)
        *m2x = mx;
    if (m2y)
        *m2y = my;
    return true;
}

void CavityView::showResults(const BeamAnalysis& analysis)
{
    // An open path is excluded because its fields hold the user's input, which a result must not
    // overwrite. An unstable cavity is passed over here too, and showBeam() deals with its fields.
    if (analysis.stable && analysis.configuration != BeamPath::open && analysis.x.q
        && analysis.y.q) {
        // What BeamReading reads: "inf" for a plane wavefront, an empty
        // field where a plane has no beam.
        const std::optional<BeamReading> rx = analysis.x.beam();
        const std::optional<BeamReading> ry = analysis.y.beam();
        const int digits = w.settings.resultDigits;
        w.InnitialWXText->ChangeValue(rx ? fixedText(rx->w, digits) : wxString());
        w.InnitialRXText->ChangeValue(rx ? fixedText(rx->R, digits) : wxString());
        w.InnitialWYText->ChangeValue(ry ? fixedText(ry->w, digits) : wxString());
        w.InnitialRYText->ChangeValue(ry ? fixedText(ry->R, digits) : wxString());
    }
    // Outside the condition above: the matrices are shown for every configuration, open paths and
    // unstable cavities included.
    const GaussMatrix& mx = analysis.x.matrix;
    w.textSystemMatrixAX->ChangeValue(fixedText(mx.A, w.settings.resultDigits));
    w.textSystemMatrixBX->ChangeValue(fixedText(mx.B, w.settings.resultDigits));
    w.textSystemMatrixCX->ChangeValue(fixedText(mx.C, w.settings.resultDigits));
    w.textSystemMatrixDX->ChangeValue(fixedText(mx.D, w.settings.resultDigits));
    const GaussMatrix& my = analysis.y.matrix;
    w.textSystemMatrixAY->ChangeValue(fixedText(my.A, w.settings.resultDigits));
    w.textSystemMatrixBY->ChangeValue(fixedText(my.B, w.settings.resultDigits));
    w.textSystemMatrixCY->ChangeValue(fixedText(my.C, w.settings.resultDigits));
    w.textSystemMatrixDY->ChangeValue(fixedText(my.D, w.settings.resultDigits));
    refreshTooltips();
}

void CavityView::showBeam(const BeamAnalysis& analysis)
{
    // On an open path the fields are input, so only the tooltips are brought up to date.
    if (analysis.configuration != BeamPath::open) {
        const bool validWavelength = analysis.wavelength > 0.0;
        const BeamAnalysis::Plane* planes[] = {&analysis.x, &analysis.y};
        const std::vector<wxTextCtrl*> fields = beamFields();
        for (int p = 0; p < 2; ++p) {
            // No beam, on the edge of stability for one, is an empty field.
            const std::optional<BeamReading> beam = planes[p]->beam();
            // Both conditions are needed: without a valid wavelength the plane's fields are
            // emptied even if it reports a beam. Each plane is judged by itself, so x can show a
            // beam while y is empty.
            const bool shown = beam && validWavelength;
            const wxString wText =
                shown ? fixedText(beam->w, w.settings.resultDigits) : wxString();
            const wxString rText =
                shown ? fixedText(beam->R, w.settings.resultDigits) : wxString();
            // Unchanged texts are left alone: most calls come from the
            // writes of an evaluation that already showed this beam.
            if (fields[2 * p]->GetValue() != wText)
                fields[2 * p]->ChangeValue(wText);
            if (fields[2 * p + 1]->GetValue() != rText)
                fields[2 * p + 1]->ChangeValue(rText);
        }
    }
    refreshTooltips();
}

void CavityView::showConfiguration(BeamPath::configuration configuration)
{
    const auto& all = PathConfiguration::all();
    const auto at = std::find(all.begin(), all.end(), configuration);
    // Setting the selection from code sends no event, so configurationChosen() does not run and
    // adaptTo() is called directly. The path is not touched and no change is reported; that is
    // left to the caller. A configuration missing from the list selects the first item.
    w.ConfigurationChoice->SetSelection(at == all.end() ? 0 : static_cast<int>(at - all.begin()));
    adaptTo(configuration);
}

std::optional<Setup::InitialBeam> CavityView::typedInitialBeam() const
{
    std::vector<wxString> texts;
    // The typed beam is in the fields while an open path is shown and in the store otherwise. The
    // fields of a cavity hold computed values and must not be taken for typed ones.
    if (showingOpen) {
        for (wxTextCtrl* field : typedFields())
            texts.push_back(field->GetValue());
    } else if (typedBeam) {
        texts = *typedBeam;
    }
    // With a cavity on show and nothing stored the list is empty, and there is no typed beam to
    // report.
    if (texts.size() != 6)
        return std::nullopt;
    double m2[2] = {1.0, 1.0};
    // One unusable text among the six discards the whole beam; there is no partly filled result.
    for (int p = 0; p < 2; ++p)
        if (!beamQuality(texts[4 + static_cast<std::size_t>(p)], m2[p]))
            return std::nullopt;
    // In field order: w x, R x, w y, R y.
    double v[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const wxScopedCharBuffer utf8 = texts[k].utf8_str();
        if (!numbertext::parseWholeNumber(std::string(utf8.data(), utf8.length()), v[k]))
            return std::nullopt;
    }
    Setup::InitialBeam beam;
    // Each plane takes w, R and M², with w as typed. The division by the root of M² belongs to
    // initialBeam() alone, so here w = 2 with M² = 4 stays 2.
    beam.x = {v[0], v[1], m2[0]};
    beam.y = {v[2], v[3], m2[1]};
    return beam;
}

void CavityView::showTypedInitialBeam(const std::optional<Setup::InitialBeam>& beam)
{
    std::vector<wxString> texts(6);
    // Without a beam the four w and R texts stay empty and M² reads "1", the same state as an
    // ideal Gaussian with nothing typed.
    texts[4] = texts[5] = "1";
    if (beam) {
        // In the order of typedFields(), with both M² at the end, unlike the grouping by plane in
        // Setup::InitialBeam.
        const double v[6] = {beam->x.w, beam->x.R, beam->y.w, beam->y.R, beam->x.m2, beam->y.m2};
        for (std::size_t k = 0; k < 6; ++k)
            texts[k] = wxString::FromAscii(numbertext::formatShortest(v[k]).c_str());
    }
    // An open path shows the texts at once. For a cavity they go to the store and the visible
    // fields are left alone, until adaptTo() puts them back with the next open path.
    if (showingOpen) {
        const std::vector<wxTextCtrl*> fields = typedFields();
        for (std::size_t k = 0; k < 6; ++k)
            fields[k]->ChangeValue(texts[k]);
        typedBeam.reset();
    } else if (beam) {
        typedBeam = texts;
    } else {
        typedBeam.reset();
    }
}

std::vector<wxString> CavityView::typedBeamTexts() const
{
    // Always six texts, empty ones if nothing is stored. They are passed on unparsed, so a
    // half-typed "1e" survives here, while typedInitialBeam() would refuse the whole beam.
    std::vector<wxString> texts(6);
    if (showingOpen) {
        const std::vector<wxTextCtrl*> fields = typedFields();
        for (std::size_t k = 0; k < 6; ++k)
            texts[k] = fields[k]->GetValue();
    } else if (typedBeam && typedBeam->size() == 6) {
        texts = *typedBeam;
    }
    return texts;
}

void CavityView::showTypedBeamTexts(const std::vector<wxString>& texts)
{
    // The texts are matched to the fields by position alone, so a list of any other length is
    // ignored and changes nothing.
    if (texts.size() != 6)
        return;
    if (showingOpen) {
        const std::vector<wxTextCtrl*> fields = typedFields();
        for (std::size_t k = 0; k < 6; ++k)
            if (fields[k]->GetValue() != texts[k])
                fields[k]->ChangeValue(texts[k]);
        typedBeam.reset();
    } else if (std::any_of(texts.begin(), texts.end(), [](const wxString& t) { return !t.empty(); })) {
        // Takes what typedBeamTexts() gave. Six empty texts are its answer for an empty store, so
        // they clear the store in the branch below; if they were kept, the next switch to an open
        // path would blank every field, M² included.
        typedBeam = texts;
    } else {
        typedBeam.reset();
    }
}
