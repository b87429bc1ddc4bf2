#include "gui/dialogs/MatchWindow.h"

#include "lib/render/beamtable.h"
#include "lib/match/matchspec.h"
#include "lib/io/numbertext.h"

#include <wx/gauge.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

wxString text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The stock list as it is typed: "25,-25,50,...".
std::string stockText()
{
    std::string list;
    for (double f : ModeMatch::stockLenses())
        list += (list.empty() ? "" : ",") + beamtable::number(f);
    return list;
}

}  // namespace

void MatchWindow::open(wxWindow* owner, wxWeakRef<MatchWindow>& window, Calls calls)
{
    if (!window)
        window = new MatchWindow(owner, std::move(calls));
    else
        window->fillElements();
    window->Show();
    window->Raise();
}

MatchWindow::MatchWindow(wxWindow* owner, Calls c)
    : wxFrame(owner, wxID_ANY, "Mode Matching", wxDefaultPosition, wxSize(860, 560),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      calls(std::move(c))
{
    wxPanel* panel = new wxPanel(this);
    auto label = [panel](const char* s) { return new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(s)); };

    sourceTyped = new wxRadioButton(panel, wxID_ANY, "Waist:", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    sourceText = new wxTextCtrl(panel, wxID_ANY, "w0=0.5,z=0", wxDefaultPosition, wxSize(220, -1));
    sourceFromPath = new wxRadioButton(panel, wxID_ANY, "The beam leaving the open path on screen");
    targetFromCavity = new wxRadioButton(panel, wxID_ANY, "Eigen mode of the cavity on screen at",
                                         wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    targetElement = new wxChoice(panel, wxID_ANY);
    targetPlace = new wxTextCtrl(panel, wxID_ANY, "z=200..1000", wxDefaultPosition, wxSize(140, -1));
    targetTyped = new wxRadioButton(panel, wxID_ANY, "Waist:");
    targetText = new wxTextCtrl(panel, wxID_ANY, "w0=0.1,z=500", wxDefaultPosition, wxSize(220, -1));
    lenses = new wxTextCtrl(panel, wxID_ANY, text(stockText()));
    const wxString counts[] = {"1", "2"};
    count = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, counts);
    count->SetSelection(1);
    region[0] = new wxTextCtrl(panel, wxID_ANY, "50..250", wxDefaultPosition, wxSize(110, -1));
    region[1] = new wxTextCtrl(panel, wxID_ANY, "250..450", wxDefaultPosition, wxSize(110, -1));
    spacing = new wxTextCtrl(panel, wxID_ANY, "10", wxDefaultPosition, wxSize(60, -1));
    progress = new wxGauge(panel, wxID_ANY, 100);
    status = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    solutions = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    const char* columns[] = {"Lenses (f @ z, mm)", "Overlap", "Loss per mm", "Waist w (mm)", "Waist z (mm)"};
    for (int k = 0; k < 5; ++k)
        solutions->AppendColumn(columns[k], wxLIST_FORMAT_LEFT, k == 0 ? 300 : 110);

    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    wxBoxSizer* source = new wxBoxSizer(wxHORIZONTAL);
    source->Add(sourceTyped, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    source->Add(sourceText, 0, wxRIGHT, 15);
    source->Add(sourceFromPath, 0, wxALIGN_CENTER_VERTICAL, 0);
    grid->Add(label("Source:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(source);
    wxBoxSizer* target = new wxBoxSizer(wxHORIZONTAL);
    target->Add(targetFromCavity, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    target->Add(targetElement, 0, wxRIGHT, 5);
    target->Add(label("placed at"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    target->Add(targetPlace, 0, wxRIGHT, 15);
    target->Add(targetTyped, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    target->Add(targetText, 0, 0, 0);
    grid->Add(label("Target:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(target);
    grid->Add(label("Focal lengths (mm):"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(lenses, 1, wxEXPAND);
    wxBoxSizer* placing = new wxBoxSizer(wxHORIZONTAL);
    placing->Add(count, 0, wxRIGHT, 15);
    placing->Add(label("Region of lens 1 (mm):"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    placing->Add(region[0], 0, wxRIGHT, 15);
    placing->Add(label("of lens 2:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    placing->Add(region[1], 0, wxRIGHT, 15);
    placing->Add(label("Smallest spacing (mm):"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    placing->Add(spacing, 0, 0, 0);
    grid->Add(label("Lenses:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(placing);

    wxBoxSizer* run = new wxBoxSizer(wxHORIZONTAL);
    run->Add(new wxButton(panel, searchId, "Search"), 0, wxRIGHT, 10);
    run->Add(progress, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    run->Add(new wxButton(panel, openAsDesignId, "Open as Design"), 0, 0, 0);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);
    column->Add(run, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(status, 0, wxEXPAND | wxALL, 8);
    column->Add(solutions, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(column);

    Bind(wxEVT_BUTTON, &MatchWindow::search, this, searchId);
    Bind(wxEVT_BUTTON, &MatchWindow::openAsDesign, this, openAsDesignId);
    fillElements();
}

void MatchWindow::fillElements()
{
    Setup design = calls.design();
    design.nameUnnamed();
    const wxString chosen = targetElement->GetStringSelection();
    wxArrayString names;
    for (const Setup::Element& e : design.elements)
        names.Add(text(e.name));
    if (names != targetElement->GetStrings()) {
        targetElement->Set(names);
        const int again = chosen.empty() ? wxNOT_FOUND : targetElement->FindString(chosen, true);
        targetElement->SetSelection(again != wxNOT_FOUND ? again : names.empty() ? wxNOT_FOUND : 0);
    }
    // The design on screen offers what it has: a cavity's mode, an open
    // path's output beam.
    const bool cavity = design.configuration != BeamPath::open && !design.elements.empty();
    const bool path = design.configuration == BeamPath::open && !design.elements.empty();
    targetFromCavity->Enable(cavity);
    targetElement->Enable(cavity);
    targetPlace->Enable(cavity);
    if (!cavity)
        targetTyped->SetValue(true);
    else if (!targetTyped->GetValue())
        targetFromCavity->SetValue(true);
    sourceFromPath->Enable(path);
    if (!path)
        sourceTyped->SetValue(true);
}

std::optional<ModeMatch::Problem> MatchWindow::problemOfControls(std::string& why) const
{
    const Setup design = calls.design();
    ModeMatch::Problem p;
    p.wavelength = design.wavelength * 0.001;
    if (!(p.wavelength > 0.0) || !std::isfinite(p.wavelength)) {
        why = "The design's wavelength is not a positive number of micrometres.";
        return std::nullopt;
    }
    std::string reason;
    if (sourceFromPath->GetValue() && sourceFromPath->IsEnabled()) {
        const std::optional<ModeMatch::Beam> b =
            ModeMatch::beamFromDesign(design, std::to_string(design.elements.size() - 1), &reason);
        if (!b) {
            why = "Source: " + reason;
            return std::nullopt;
        }
        p.source = *b;
    } else {
        const std::optional<MatchSpec::Waist> w = MatchSpec::parseSource(utf8(sourceText->GetValue()), &reason);
        if (!w) {
            why = "Source: " + reason;
            return std::nullopt;
        }
        p.source = ModeMatch::waist(*w->w0, w->lo, w->m2, p.wavelength);
    }
    const bool fromCavity = targetFromCavity->GetValue() && targetFromCavity->IsEnabled();
    const std::optional<MatchSpec::Waist> t =
        MatchSpec::parseTarget(utf8((fromCavity ? targetPlace : targetText)->GetValue()), !fromCavity, &reason);
    if (!t) {
        why = "Target: " + reason;
        return std::nullopt;
    }
    if (fromCavity) {
        const int element = targetElement->GetSelection();
        const std::optional<ModeMatch::Target> target =
            element == wxNOT_FOUND
                ? std::nullopt
                : ModeMatch::targetFromDesign(design, std::to_string(element), t->lo, t->hi, &reason);
        if (!target) {
            why = "Target: " + (element == wxNOT_FOUND ? std::string("choose an element of the cavity") : reason);
            return std::nullopt;
        }
        p.target = *target;
    } else {
        p.target = ModeMatch::waistTarget(*t->w0, p.wavelength, t->lo, t->hi);
    }
    const std::optional<ModeMatch::Lens> lens = MatchSpec::parseLenses(utf8(lenses->GetValue()), &reason);
    if (!lens) {
        why = "Focal lengths: " + reason;
        return std::nullopt;
    }
    const int n = count->GetSelection() + 1;
    for (int i = 0; i < n; ++i) {
        const std::optional<MatchSpec::Range> r = MatchSpec::parseRange(utf8(region[i]->GetValue()), &reason);
        if (!r) {
            why = "Region of lens " + std::to_string(i + 1) + ": " + reason;
            return std::nullopt;
        }
        ModeMatch::Lens placed = *lens;
        placed.from = r->lo;
        placed.to = r->hi;
        p.lenses.push_back(placed);
    }
    double minSpacing = 0.0;
    if (!numbertext::parseWholeNumber(utf8(spacing->GetValue()), minSpacing) || !std::isfinite(minSpacing)
        || !(minSpacing >= 0.0)) {
        why = "Smallest spacing: \"" + utf8(spacing->GetValue()) + "\" is not a finite number of at least 0 mm";
        return std::nullopt;
    }
    p.minSpacing = minSpacing;
    return p;
}

void MatchWindow::search(wxCommandEvent& /*event*/)
{
    found.reset();
    solutions->DeleteAllItems();
    progress->SetValue(0);
    std::string why;
    const std::optional<ModeMatch::Problem> p = problemOfControls(why);
    if (!p) {
        status->SetLabel(text(why));
        return;
    }
    asked = *p;
    status->SetLabel("Searching ...");
    wxBusyCursor busy;
    // The gauge moves once the search has taken a second; it is repainted
    // at once, the search runs on in this thread.
    const auto started = std::chrono::steady_clock::now();
    const ModeMatch::Progress shown = [this, started](double fraction) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(1)) {
            progress->SetValue(static_cast<int>(std::lround(fraction * 100.0)));
            progress->Update();
        }
        return true;
    };
    found = ModeMatch::solve(asked, shown, &why);
    progress->SetValue(found ? 100 : 0);
    if (!found) {
        status->SetLabel(text("Not searched: " + why));
        return;
    }
    showSolutions();
}

void MatchWindow::showSolutions()
{
    const std::vector<ModeMatch::Solution>& list = found->solutions;
    status->SetLabel(list.empty() ? wxString("No placement of these lenses in their regions reaches the target.")
                                  : wxString::Format("%zu solutions, best first, from %zu combinations of focal lengths.",
                                                     list.size(), found->combinations));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ModeMatch::Solution& s = list[i];
        std::string lensText;
        for (const ModeMatch::PlacedLens& l : s.lenses)
            lensText += (lensText.empty() ? "" : ", ") + beamtable::number(l.f) + " @ " + beamtable::number(l.z);
        const long row = solutions->InsertItem(static_cast<long>(i), text(lensText));
        solutions->SetItem(row, 1, text(beamtable::number(s.overlap)));
        solutions->SetItem(row, 2, text(beamtable::number(s.sensitivity)));
        solutions->SetItem(row, 3, text(beamtable::number(s.waistW[0])));
        solutions->SetItem(row, 4, text(beamtable::number(s.waistZ[0])));
    }
    if (!list.empty())
        solutions->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void MatchWindow::openAsDesign(wxCommandEvent& /*event*/)
{
    const long selected = solutions->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (!found || selected < 0 || static_cast<std::size_t>(selected) >= found->solutions.size()) {
        status->SetLabel("Search first, then select a solution to open.");
        return;
    }
    calls.openAs(ModeMatch::toSetup(asked, found->solutions[static_cast<std::size_t>(selected)]));
}
