#include "gui/dialogs/ParameterPlotWindow.h"

#include "gui/views/PictureFile.h"
#include "gui/views/SceneRenderer.h"
#include "lib/io/numbertext.h"

#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

}  // namespace

void ParameterPlotWindow::open(wxWindow* owner, wxWeakRef<ParameterPlotWindow>& window, const Setup& design)
{
    if (!window)
        window = new ParameterPlotWindow(owner, design);
    else
        window->follow(design);
    window->Show();
    window->Raise();
}

ParameterPlotWindow::ParameterPlotWindow(wxWindow* owner, const Setup& initial)
    : wxFrame(owner, wxID_ANY, "Parameter Plot", wxDefaultPosition, wxSize(900, 480),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    panel = new wxPanel(this);
    parameter = new wxChoice(panel, parameterId);
    from = new wxTextCtrl(panel, fromId, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    to = new wxTextCtrl(panel, toId, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    points = new wxSpinCtrl(panel, pointsId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, 2, 100000, defaultPoints);
    wxArrayString quantities;
    for (const std::string& name : ParameterPlotComposer::quantityNames())
        quantities.Add(wxString::FromUTF8(name.c_str()));
    quantity = new wxChoice(panel, quantityId, wxDefaultPosition, wxDefaultSize, quantities);
    quantity->SetSelection(0);
    element = new wxChoice(panel, elementId);
    plot = new wxPanel(panel, plotId, wxDefaultPosition, wxSize(600, 300));
    plot->SetBackgroundStyle(wxBG_STYLE_PAINT);
    readoutLine = new wxStaticText(panel, wxID_ANY, wxEmptyString);

    wxBoxSizer* range = new wxBoxSizer(wxHORIZONTAL);
    auto label = [this](const char* text) { return new wxStaticText(panel, wxID_ANY, text); };
    range->Add(label("Parameter:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    range->Add(parameter, 0, wxRIGHT, 10);
    range->Add(label("From:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    range->Add(from, 0, wxRIGHT, 10);
    range->Add(label("To:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    range->Add(to, 0, wxRIGHT, 10);
    range->Add(label("Points:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    range->Add(points, 0, wxRIGHT, 10);
    wxBoxSizer* shown = new wxBoxSizer(wxHORIZONTAL);
    shown->Add(label("Quantity:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    shown->Add(quantity, 0, wxRIGHT, 10);
    shown->Add(label("Element:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    shown->Add(element, 0, 0, 0);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(panel, copyId, "Copy"), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(panel, saveImageId, "Save Image ..."), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(panel, saveDataId, "Save Data ..."), 0, 0, 0);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(range, 0, wxALL, 5);
    column->Add(shown, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(plot, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(readoutLine, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    panel->SetSizer(column);

    Bind(wxEVT_CHOICE, &ParameterPlotWindow::parameterChosen, this, parameterId);
    Bind(wxEVT_CHOICE, &ParameterPlotWindow::optionChanged, this, quantityId);
    Bind(wxEVT_CHOICE, &ParameterPlotWindow::optionChanged, this, elementId);
    Bind(wxEVT_TEXT, &ParameterPlotWindow::optionChanged, this, fromId);
    Bind(wxEVT_TEXT, &ParameterPlotWindow::optionChanged, this, toId);
    Bind(wxEVT_SPINCTRL, &ParameterPlotWindow::optionChanged, this, pointsId);
    Bind(wxEVT_BUTTON, &ParameterPlotWindow::copy, this, copyId);
    Bind(wxEVT_BUTTON, &ParameterPlotWindow::saveImageAs, this, saveImageId);
    Bind(wxEVT_BUTTON, &ParameterPlotWindow::saveDataAs, this, saveDataId);
    plot->Bind(wxEVT_PAINT, &ParameterPlotWindow::paint, this);
    plot->Bind(wxEVT_SIZE, &ParameterPlotWindow::resized, this);
    plot->Bind(wxEVT_MOTION, &ParameterPlotWindow::hover, this);
    plot->Bind(wxEVT_LEAVE_WINDOW, &ParameterPlotWindow::left, this);

    design = initial;
    design.nameUnnamed();
    fillChoices();
    offerRange();
    recompute();
}

void ParameterPlotWindow::follow(const Setup& next)
{
    Setup named = next;
    named.nameUnnamed();
    // The window follows every re-entry of the evaluation chain; most of
    // them bring the design it already shows.
    if (named == design)
        return;
    design = std::move(named);
    fillChoices();
    recompute();
}

void ParameterPlotWindow::fillChoices()
{
    // The choices keep what was chosen, by its text, across edits that add,
    // remove or rename elements.
    const wxString chosenParameter = parameter->GetStringSelection();
    const int chosenElement = element->GetSelection();
    const wxString chosenElementName = element->GetStringSelection();

    std::vector<ParameterRef> refs;
    wxArrayString texts;
    wxArrayString names;
    for (std::size_t i = 0; i < design.elements.size(); ++i) {
        const Setup::Element& e = design.elements[i];
        names.Add(wxString::FromUTF8(e.name.c_str()));
        for (const Setup::Parameter& p : e.parameters) {
            ParameterRef ref;
            ref.element = i;
            ref.parameter = p.name;
            texts.Add(wxString::FromUTF8(ref.text(design).c_str()));
            refs.push_back(std::move(ref));
        }
    }
    if (texts != parameter->GetStrings()) {
        parameter->Set(texts);
        const int again = chosenParameter.empty() ? wxNOT_FOUND : parameter->FindString(chosenParameter, true);
        parameter->SetSelection(again != wxNOT_FOUND ? again : texts.empty() ? wxNOT_FOUND : 0);
    }
    parameters = std::move(refs);
    if (names != element->GetStrings()) {
        element->Set(names);
        int again = chosenElementName.empty() ? wxNOT_FOUND : element->FindString(chosenElementName, true);
        if (again == wxNOT_FOUND && chosenElement != wxNOT_FOUND)
            again = std::min(chosenElement, static_cast<int>(names.size()) - 1);
        element->SetSelection(again != wxNOT_FOUND ? again : names.empty() ? wxNOT_FOUND : 0);
    }
}

void ParameterPlotWindow::offerRange()
{
    const int chosen = parameter->GetSelection();
    if (chosen == wxNOT_FOUND || static_cast<std::size_t>(chosen) >= parameters.size())
        return;
    const ParameterRef& ref = parameters[static_cast<std::size_t>(chosen)];
    const double* value = ref.in(design);
    const double v = value && std::isfinite(*value) ? *value : 0.0;
    // Half the value to either side, or a unit around zero.
    const double half = v != 0.0 ? std::fabs(v) / 2.0 : 1.0;
    // The values are set without their events; one plot follows.
    from->ChangeValue(wxString::FromUTF8(numbertext::formatShortest(v - half).c_str()));
    to->ChangeValue(wxString::FromUTF8(numbertext::formatShortest(v + half).c_str()));
    // The radius reads best just behind the swept element.
    if (element->GetCount() > 0)
        element->SetSelection(static_cast<int>(std::min<std::size_t>(ref.element + 1, element->GetCount() - 1)));
}

void ParameterPlotWindow::recompute()
{
    input.quantity = static_cast<ParameterPlotComposer::Quantity>(std::max(quantity->GetSelection(), 0));
    input.message.clear();
    input.parameter.clear();
    input.element = utf8(element->GetStringSelection());
    element->Enable(input.quantity == ParameterPlotComposer::Quantity::radius);
    sweep = Sweep::Result{};

    const int chosen = parameter->GetSelection();
    double lo = 0.0;
    double hi = 0.0;
    if (chosen == wxNOT_FOUND || static_cast<std::size_t>(chosen) >= parameters.size()) {
        input.message = "The design has no parameter to vary.";
    } else if (!numbertext::parseWholeNumber(utf8(from->GetValue()), lo)
               || !numbertext::parseWholeNumber(utf8(to->GetValue()), hi) || !std::isfinite(lo)
               || !std::isfinite(hi) || lo == hi) {
        input.message = "From and To must be two different numbers.";
    } else {
        const ParameterRef& ref = parameters[static_cast<std::size_t>(chosen)];
        input.parameter = ref.text(design);
        const int n = std::clamp(points->GetValue(), 2, 100000);
        std::vector<double> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = i == n - 1 ? hi : lo + (hi - lo) * i / (n - 1);
        Sweep::Extras extras;
        if (input.quantity == ParameterPlotComposer::Quantity::radius && element->GetSelection() != wxNOT_FOUND)
            extras.radiusAt = static_cast<std::size_t>(element->GetSelection());
        extras.gouy = input.quantity == ParameterPlotComposer::Quantity::gouy;
        std::string why;
        std::optional<Sweep::Result> r = Sweep::run(design, ref, values, extras, 0, &why);
        if (r)
            sweep = std::move(*r);
        else
            input.message = "Nothing to plot: " + why + ".";
    }
    compose();
}

void ParameterPlotWindow::compose()
{
    const wxSize size = plot->GetClientSize();
    input.width = std::max(size.x, 1);
    input.height = std::max(size.y, 1);
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(*wxSWISS_FONT);
    const auto measure = [&dc](const std::string& text) {
        const wxSize extent = dc.GetTextExtent(wxString::FromUTF8(text.c_str()));
        return ParameterPlotComposer::Extent{extent.x, extent.y};
    };
    picture = ParameterPlotComposer::compose(input, sweep, measure, where);
    readoutLine->SetLabel(wxEmptyString);
    plot->Refresh(false);
}

wxString ParameterPlotWindow::readout() const { return readoutLine->GetLabel(); }

void ParameterPlotWindow::parameterChosen(wxCommandEvent& /*event*/)
{
    offerRange();
    recompute();
}

void ParameterPlotWindow::optionChanged(wxCommandEvent& /*event*/) { recompute(); }

void ParameterPlotWindow::paint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(plot);
    SceneRenderer::draw(dc, picture);
}

void ParameterPlotWindow::resized(wxSizeEvent& event)
{
    compose();
    event.Skip();
}

void ParameterPlotWindow::hover(wxMouseEvent& event)
{
    const plotgeometry::Frame& f = where.frame;
    const std::size_t n = sweep.value.size();
    if (!where.plotted || n < 2 || event.GetX() < f.left || event.GetX() > f.left + f.width) {
        readoutLine->SetLabel(wxEmptyString);
        return;
    }
    // The value under the cursor, then the sample nearest to it: the values
    // are evenly spaced from the first to the last.
    const double v = where.ranges.zlo
                     + (where.ranges.zhi - where.ranges.zlo) * (event.GetX() - f.left) / std::max(f.width, 1);
    const double first = sweep.value.front();
    const double last = sweep.value.back();
    const double at = std::round((v - first) / (last - first) * static_cast<double>(n - 1));
    const std::size_t i = static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(n - 1)));
    readoutLine->SetLabel(wxString::FromUTF8(ParameterPlotComposer::readout(input, sweep, i).c_str()));
}

void ParameterPlotWindow::left(wxMouseEvent& /*event*/) { readoutLine->SetLabel(wxEmptyString); }

wxBitmap ParameterPlotWindow::bitmap(int scale) const
{
    const PlotScene shown = picture;
    return PictureFile::bitmap(wxSize(shown.width(), shown.height()),
                              [shown](wxDC& dc) { SceneRenderer::draw(dc, shown); }, scale);
}

bool ParameterPlotWindow::saveImage(const wxString& file, int scale, wxString& reason) const
{
    const PlotScene shown = picture;
    return PictureFile::save(wxSize(shown.width(), shown.height()),
                            [shown](wxDC& dc) { SceneRenderer::draw(dc, shown); }, scale, "Parameter Plot",
                            file, reason);
}

bool ParameterPlotWindow::saveData(const wxString& file, wxString& reason) const
{
    return PictureFile::writeFile(file, data(), reason);
}

void ParameterPlotWindow::copy(wxCommandEvent& /*event*/)
{
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy", wxOK | wxICON_ERROR, this);
        return;
    }
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap(1)));
}

void ParameterPlotWindow::saveImageAs(wxCommandEvent& /*event*/)
{
    const wxString file = PictureFile::askImageFile(this, "parameter-plot.png");
    if (file.empty())
        return;
    int scale = 1;
    if (wxFileName(file).GetExt().Lower() != "svg") {
        const wxString sizes[] = {"The window's size", "Twice the window's size"};
        const int chosen = wxGetSingleChoiceIndex("Size of the image:", "Save Plot Image", 2, sizes, this);
        if (chosen < 0)
            return;
        scale = chosen + 1;
    }
    wxString reason;
    if (!saveImage(file, scale, reason))
        wxMessageBox(wxString::Format("The picture could not be saved to \"%s\":\n%s", file, reason),
                     "Save Plot Image", wxOK | wxICON_ERROR, this);
}

void ParameterPlotWindow::saveDataAs(wxCommandEvent& /*event*/)
{
    wxFileDialog dialog(this, "Save Plot Data", wxEmptyString, "parameter-plot.tsv",
                        "Tab-separated values (*.tsv)|*.tsv|All files (*)|*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK || dialog.GetFilename().empty())
        return;
    const wxString file = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    wxString reason;
    if (!saveData(file, reason))
        wxMessageBox(wxString::Format("The data could not be saved to \"%s\":\n%s", file, reason),
                     "Save Plot Data", wxOK | wxICON_ERROR, this);
}
