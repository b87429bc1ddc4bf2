#include "gui/app/EditHistory.h"

#include "gui/app/WindowDesign.h"
#include "gui/app/WindowParts.h"
#include "gui/views/CavityView.h"
#include "gui/views/ElementEditor.h"
#include "gui/views/StabilityView.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/io/numbertext.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Positions of the input fields in History::Entry::fields.
enum Field : std::size_t {
    wavelengthField = 0,
    firstBeamField = 1,  // w x, R x, w y, R y, M^2 x, M^2 y
    beamFieldCount = 6,
    xAxisField = firstBeamField + beamFieldCount,
    yAxisField,
    xRangeField,
    yRangeField,
    fieldCount
};

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

}  // namespace

EditHistory::EditHistory(WindowParts& parts, WindowDesign& design, CavityView& cavity,
                         StabilityView& stability, ElementEditor& editor)
    : w(parts), design(design), cavity(cavity), stability(stability), editor(editor)
{
}

EditHistory::~EditHistory()
{
    typingTimer.Stop();
    // The frame outlives this history; its timer events must not find it.
    if (typingTimer.GetOwner())
        w.frame.Unbind(wxEVT_TIMER, &EditHistory::onTypingPause, this, typingTimer.GetId());
}

void EditHistory::connect(wxMenuItem* undo, wxMenuItem* redo)
{
    undoItem = undo;
    redoItem = redo;
    typingTimer.SetOwner(&w.frame);
    w.frame.Bind(wxEVT_TIMER, &EditHistory::onTypingPause, this, typingTimer.GetId());
    for (wxTextCtrl* field : {w.WavelengthText, w.InnitialWXText, w.InnitialRXText,
                              w.InnitialWYText, w.InnitialRYText, w.InnitialM2XText,
                              w.InnitialM2YText})
        field->Bind(wxEVT_KILL_FOCUS, &EditHistory::onLeaveField, this);
    for (SweepWidthCtrl* range : {w.StabilityXRange, w.StabilityYRange}) {
        range->Bind(wxEVT_SPINCTRLDOUBLE, &EditHistory::onRange, this);
        range->textField()->Bind(wxEVT_KILL_FOCUS, &EditHistory::onLeaveField, this);
    }
    // The items name the steps the document holds: they change only when it
    // does (ending typing or saving changes no step's name).
    menuFollows = document.subscribe([this](const DesignDocument&) { updateMenu(); });
    updateMenu();
}

void EditHistory::close()
{
    closed = true;
    changed = nullptr;
    menuFollows.reset();  // the menu goes with the frame
    document.endTyping();
    typingTimer.Stop();
}

History::Entry EditHistory::capture() const
{
    History::Entry e;
    e.setup = design.snapshot();
    e.fields.reserve(fieldCount);
    e.fields.push_back(utf8(w.WavelengthText->GetValue()));
    for (const wxString& text : cavity.typedBeamTexts())
        e.fields.push_back(utf8(text));
    e.fields.push_back(utf8(w.StabilityXChoice->GetStringSelection()));
    e.fields.push_back(utf8(w.StabilityYChoice->GetStringSelection()));
    // Exactly: a width of 0.3 must come back as 0.3.
    e.fields.push_back(numbertext::formatShortest(w.StabilityXRange->GetValue()));
    e.fields.push_back(numbertext::formatShortest(w.StabilityYRange->GetValue()));
    e.selection = w.elementList->GetSelection();
    return e;
}

void EditHistory::start(bool saved)
{
    typingTimer.Stop();
    History::Entry now = capture();
    document.reset(std::move(now.setup), saved, DesignDocument::View{std::move(now.fields), now.selection});
}

void EditHistory::markSaved()
{
    commitTyping();
    document.markSaved();
}

EditHistory::Step::Step(EditHistory& history, std::string label)
    : h(history), label(std::move(label))
{
    if (h.idle())
        h.commitTyping();
    ++h.actions;
}

EditHistory::Step::~Step()
{
    --h.actions;
    if (h.idle())
        h.record(label);
}

void EditHistory::record(const std::string& label)
{
    if (closed)
        return;
    const History::Entry after = capture();
    noteChange(after.setup);
    commit(after, label, 0);
}

void EditHistory::commit(const History::Entry& after, const std::string& label, int typingField)
{
    const DesignDocument::View view{after.fields, after.selection};
    // Two snapshots of the window always have commands between them (the
    // names in a path are unique and its elements built); were they ever
    // to have none, the window keeps what it shows and the step is left
    // out of the history rather than recorded as something it is not.
    const std::optional<DesignCommand> step = DesignCommand::between(document.setup(), after.setup, label);
    if (!step)
        return;
    if (typingField != 0)
        document.type(*step, view, typingField);
    else
        document.apply(*step, view);
}

std::string EditHistory::valueEditLabel(int row) const
{
    MatrixGenerator* element = w.CurrentMatrix;
    if (!element || row < 0 || !element->getParameter(row))
        return "Edit Value";
    return "Edit " + element->getParameterName(row) + " of " + element->getName();
}

std::string EditHistory::typingLabel(wxObject* source) const
{
    if (source == w.WavelengthText)
        return "Edit Wavelength";
    // A cavity writes its eigen beam into the same fields; only an open
    // path lets the user type there.
    for (wxTextCtrl* field : {w.InnitialWXText, w.InnitialRXText, w.InnitialWYText,
                              w.InnitialRYText, w.InnitialM2XText, w.InnitialM2YText})
        if (source == field && field->IsEditable())
            return "Edit Initial Beam";
    if (source == w.StabilityXRange || source == w.StabilityYRange)
        return "Change Diagram Range";
    return std::string();
}

void EditHistory::typed(wxObject* source)
{
    if (!idle())
        return;
    const std::string label = typingLabel(source);
    if (label.empty())
        return;
    // The other field's step ends with its own last keystroke, so it is
    // recorded as it was then, without the keystroke that came here: the
    // document ends it as a keystroke of another field comes.
    const History::Entry now = capture();
    // A range stepped by its arrows or keys changes no text the window
    // listens to: the step is the one to tell the document.
    noteChange(now.setup);
    const wxWindow* field = wxDynamicCast(source, wxWindow);
    commit(now, label, field && field->GetId() != 0 ? field->GetId() : -1);
    typingTimer.StartOnce(typingPauseMs);
}

void EditHistory::commitTyping()
{
    if (!document.typingOpen())
        return;
    typingTimer.Stop();
    document.endTyping();
}

void EditHistory::undo()
{
    if (!idle())
        return;
    // A Value still being typed is committed as leaving its cell would,
    // and so becomes the step that is taken back.
    if (w.elementDataTable->IsCellEditControlEnabled())
        w.elementDataTable->DisableCellEditControl();
    commitTyping();
    if (document.undo())
        show(document.current());
}

void EditHistory::redo()
{
    if (!idle())
        return;
    if (w.elementDataTable->IsCellEditControlEnabled())
        w.elementDataTable->DisableCellEditControl();
    commitTyping();
    if (document.redo())
        show(document.current());
}

void EditHistory::preview(const Setup& design)
{
    if (!idle())
        return;
    commitTyping();
    History::Entry entry = capture();
    entry.setup = design;
    show(std::move(entry));
}

void EditHistory::show(History::Entry entry)
{
    restoring = true;
    // The map was computed on a copy of the path and holds nothing of it;
    // it stays, and so does one still being computed, so that the diagram
    // shows what it would have shown before the step (marked outdated, as
    // after any edit). Opening a design drops it.
    bool shown = false;
    {
        const StabilityView::Keep kept(stability);
        shown = design.apply(entry.setup, nullptr);
    }
    if (!shown) {
        restoring = false;
        return;
    }

    // The texts as they were typed: the setup holds only their numbers,
    // and nothing of a field that was not (yet) a number.
    const std::vector<std::string>& f = entry.fields;
    if (f.size() == fieldCount) {
        const wxString wavelength = wxString::FromUTF8(f[wavelengthField]);
        if (w.WavelengthText->GetValue() != wavelength)
            w.WavelengthText->ChangeValue(wavelength);
        std::vector<wxString> beam;
        for (std::size_t k = 0; k < beamFieldCount; ++k)
            beam.push_back(wxString::FromUTF8(f[firstBeamField + k]));
        cavity.showTypedBeamTexts(beam);

        stability.clearAxisNote();
        // A diagram with one axis chosen is no diagram to the setup.
        const wxString x = wxString::FromUTF8(f[xAxisField]);
        const wxString y = wxString::FromUTF8(f[yAxisField]);
        if (w.StabilityXChoice->GetStringSelection() != x
            || w.StabilityYChoice->GetStringSelection() != y) {
            w.StabilityXChoice->SetSelection(wxNOT_FOUND);
            w.StabilityYChoice->SetSelection(wxNOT_FOUND);
            stability.populateChoices();
            if (!x.empty())
                w.StabilityXChoice->SetSelection(w.StabilityXChoice->FindString(x, true));
            stability.populateChoices();
            if (!y.empty())
                w.StabilityYChoice->SetSelection(w.StabilityYChoice->FindString(y, true));
            stability.populateChoices();
        }
        w.StabilityXRange->SetValue(numbertext::parseLeadingNumber(f[xRangeField]));
        w.StabilityYRange->SetValue(numbertext::parseLeadingNumber(f[yRangeField]));
    }

    const int count = static_cast<int>(w.elementList->GetCount());
    w.elementList->SetSelection(entry.selection >= 0 && entry.selection < count ? entry.selection
                                                                                : wxNOT_FOUND);
    editor.elementSelected();
    w.pathChanged();
    restoring = false;
}

void EditHistory::updateMenu()
{
    if (!undoItem || !redoItem)
        return;
    const std::string undoLabel = document.undoLabel();
    const std::string redoLabel = document.redoLabel();
    auto show = [](wxMenuItem* item, const char* verb, const std::string& step,
                   const char* accel) {
        const wxString label = wxString(verb) + (step.empty() ? "" : " " + wxString::FromUTF8(step))
                               + "\t" + accel;
        if (item->GetItemLabel() != label)
            item->SetItemLabel(label);
        item->Enable(!step.empty());
    };
    show(undoItem, "Undo", undoLabel, "Ctrl+Z");
    show(redoItem, "Redo", redoLabel, "Ctrl+Y");
}

void EditHistory::noteChange(const Setup& setup) const
{
    if (changed)
        changed(setup);
}

void EditHistory::onTypingPause(wxTimerEvent& /*event*/)
{
    if (idle())
        commitTyping();
}

void EditHistory::onLeaveField(wxFocusEvent& event)
{
    if (idle())
        commitTyping();
    event.Skip();
}

void EditHistory::onRange(wxSpinDoubleEvent& event)
{
    typed(event.GetEventObject());
    event.Skip();
}
