// Undo and redo in the window: every user action is one step, undoing it
// shows the window as it was before the action (design bit for bit, texts of
// the fields, selection, table), redoing shows it as it was after, and the
// Edit menu names the steps.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "lib/io/numbertext.h"
#include "lib/design/setupfile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

class Undo : public DiagramFixture {
protected:
    void SetUp() override
    {
        DiagramFixture::SetUp();
        startFile = folder.file("folded.quon");
        ASSERT_TRUE(SetupFile::save(folded(), std::string(startFile.fn_str())));
        ASSERT_TRUE(window->openFile(startFile));
    }

    // A folded linear cavity at 1.064 um: M1, d1, Fold, d2, M2.
    static ::Setup folded()
    {
        ::Setup s;
        s.configuration = BeamPath::cavity;
        s.wavelength = 1.064;
        s.elements = {
            {MatrixGenerator::flatEndMirror, "M1", {}},
            {MatrixGenerator::propagation, "d1", {{"d", 100.0}}},
            {MatrixGenerator::curvedMirror, "Fold", {{"f", 100.0}}},
            {MatrixGenerator::propagation, "d2", {{"d", 120.0}}},
            {MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200.0}}},
        };
        return s;
    }

    wxMenuItem* item(int id) { return window->GetMenuBar()->FindItem(id); }
    std::string label(int id) { return listtest::text(item(id)->GetItemLabelText()); }
    bool enabled(int id) { return item(id)->IsEnabled(); }
    bool undo() { return guitest::chooseMenuItem(window, MainWindow::undoId); }
    bool redo() { return guitest::chooseMenuItem(window, MainWindow::redoId); }

    std::string fileText() { return SetupFile::write(Access::snapshot(*window)); }

    // The history's design is the window's, bit for bit: every step and
    // keystroke reached it as the commands between the two.
    void expectHistoryHoldsTheWindowsDesign()
    {
        const ::Setup& held = Access::designSteps(*window).setup();
        EXPECT_EQ(SetupFile::write(held), fileText());
        EXPECT_TRUE(held == Access::snapshot(*window));
    }

    // Everything the window shows of the design, as one text to compare.
    std::string screen()
    {
        std::string s = fileText();
        s += "\nwavelength field: " + listtest::text(window->WavelengthText->GetValue());
        s += "\nbeam fields:";
        for (wxTextCtrl* f : {window->InnitialWXText, window->InnitialRXText,
                              window->InnitialWYText, window->InnitialRYText})
            s += " [" + listtest::text(f->GetValue()) + "]";
        s += "\nlist:";
        for (const std::string& entry : listtest::listEntries(*window))
            s += " " + entry;
        s += "\nselected: " + std::to_string(window->elementList->GetSelection());
        // A cell keeps the text typed into it until the table is filled
        // again, as selecting another element does; what counts is the value.
        s += "\ntable:";
        for (const std::string& value : tableValues())
            s += " " + std::to_string(std::strtod(value.c_str(), nullptr));
        s += "\naxes: [" + listtest::text(window->StabilityXChoice->GetStringSelection()) + "] ["
             + listtest::text(window->StabilityYChoice->GetStringSelection()) + "] "
             + numbertext::formatShortest(window->StabilityXRange->GetValue()) + " "
             + numbertext::formatShortest(window->StabilityYRange->GetValue());
        return s;
    }

    // Typing as the user does: the field emptied, then one change per key.
    void type(wxTextCtrl* field, const std::string& text)
    {
        field->SetValue("");
        for (char c : text)
            field->AppendText(wxString(c));
    }

    void chooseConfiguration(int item)
    {
        window->ConfigurationChoice->SetSelection(item);
        guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, item);
    }

    // Typed into the range's field.
    void setRange(SweepWidthCtrl* range, int value)
    {
        range->textField()->SetValue(wxString::Format("%d", value));
    }

    void press(wxButton* button) { guitest::sendCommand(button, wxEVT_BUTTON); }

    // A key pressed while `control` has the focus, as its handlers see it.
    static void pressKey(wxWindow* control, int key)
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(down);
    }

    TempFolder folder{"quon-undo"};
    wxString startFile;
};

struct Action {
    std::string label;                // the step it makes
    std::function<void()> prepare;    // what comes before it and is no step (may be empty)
    std::function<void()> act;
};

struct Sequence {
    const char* name;
    std::vector<Action> actions;
};

TEST_F(Undo, EveryActionIsOneStepThatUndoAndRedoWalkExactly)
{
    const wxSize panel = window->stabilityDiagramPanel->GetClientSize();
    const std::vector<Sequence> sequences = {
        {"elements and their order",
         {
             {"Add Element", nullptr,
              [&] { listtest::addElement(*window, MatrixGenerator::curvedMirror, listtest::atEnd); }},
             {"Move Element Up", [&] { listtest::select(*window, 5); }, [&] { press(window->UpButton); }},
             {"Move Element Down", [&] { listtest::select(*window, 0); },
              [&] { press(window->DownButton); }},
             {"Remove Element", [&] { listtest::select(*window, 2); },
              [&] { press(window->RemoveButton); }},
             {"Add Element", nullptr,
              [&] { listtest::addElement(*window, MatrixGenerator::propagation, listtest::atBeginning); }},
         }},
        {"values, configuration and typed fields",
         {
             {"Edit f of Fold", [&] { listtest::select(*window, 2); },
              [&] { listtest::editValueCell(*window, 0, "75"); }},
             {"Edit thetax of Fold", nullptr, [&] { listtest::editValueCell(*window, 1, "0.05"); }},
             {"Change Configuration", nullptr, [&] { chooseConfiguration(1); }},
             {"Change Configuration", nullptr, [&] { chooseConfiguration(2); }},
             // Each field its own step, and a half-typed beam (no number in
             // the other fields) is a step too.
             {"Edit Initial Beam", nullptr, [&] { type(window->InnitialWXText, "0.40"); }},
             {"Edit Initial Beam", nullptr, [&] { type(window->InnitialRYText, "-250"); }},
             {"Edit Wavelength", nullptr, [&] { type(window->WavelengthText, "0.6330"); }},
             // The typed beam goes aside for the cavity and must come back.
             {"Change Configuration", nullptr, [&] { chooseConfiguration(0); }},
         }},
        {"names and the description",
         {
             // F2 in the list, a double click and the context menu all
             // reach the same rename; a chosen axis keeps its element.
             {"Change Diagram Axes", nullptr, [&] { ASSERT_TRUE(pickX("Fold -> f")); }},
             {"Rename Element", [&] { listtest::select(*window, 2); },
              [&] {
                  wxTEST_DIALOG(pressKey(window->elementList, WXK_F2),
                                wxExpectModal<wxTextEntryDialog>("Folding mirror"));
                  EXPECT_EQ(listtest::text(window->StabilityXChoice->GetStringSelection()),
                            "Folding mirror -> f");
              }},
             {"Rename Element", [&] { listtest::select(*window, 0); },
              [&] {
                  wxTEST_DIALOG(guitest::sendCommand(window->elementList, wxEVT_LISTBOX_DCLICK, 0),
                                wxExpectModal<wxTextEntryDialog>("  Output coupler "));
              }},
             {"Edit Description", nullptr,
              [&] {
                  wxTEST_DIALOG(guitest::chooseMenuItem(window, MainWindow::editDescriptionId),
                                wxExpectModal<wxTextEntryDialog>("Folded cavity\nfor 1064 nm"));
              }},
         }},
        {"stability diagram",
         {
             // One axis alone is no diagram to a setup file, but a step.
             {"Change Diagram Axes", nullptr, [&] { ASSERT_TRUE(pickX("d1 -> d")); }},
             {"Change Diagram Axes", nullptr, [&] { ASSERT_TRUE(pickY("Fold -> f")); }},
             {"Change Diagram Range", nullptr, [&] { setRange(window->StabilityXRange, 30); }},
             {"Stability Diagram Click", [&] { listtest::select(*window, 1); pressGenerate(); },
              [&] { click(panel.x / 3, panel.y / 4); }},
             // Still being typed when Undo comes: Undo ends it and takes it back.
             {"Edit Wavelength", nullptr, [&] { type(window->WavelengthText, "0.8"); }},
         }},
    };

    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        ASSERT_TRUE(window->openFile(startFile));
        ASSERT_FALSE(enabled(MainWindow::undoId)) << "an opened design starts a new history";
        const std::string startText = fileText();

        // before[k]: the window just before action k; after: once all ran.
        std::vector<std::string> before;
        for (const Action& a : sequence.actions) {
            if (a.prepare)
                a.prepare();
            before.push_back(screen());
            a.act();
            ASSERT_NE(screen(), before.back()) << a.label << " changed nothing";
            expectHistoryHoldsTheWindowsDesign();
            EXPECT_EQ(label(MainWindow::undoId), "Undo " + a.label);
            EXPECT_FALSE(enabled(MainWindow::redoId));
        }
        const std::string after = screen();
        const std::string finalText = fileText();

        for (std::size_t k = sequence.actions.size(); k-- > 0;) {
            SCOPED_TRACE("undo " + std::to_string(k + 1) + ": " + sequence.actions[k].label);
            EXPECT_EQ(label(MainWindow::undoId), "Undo " + sequence.actions[k].label);
            ASSERT_TRUE(enabled(MainWindow::undoId));
            ASSERT_TRUE(undo());
            EXPECT_EQ(screen(), before[k]);
            expectHistoryHoldsTheWindowsDesign();
        }
        EXPECT_FALSE(enabled(MainWindow::undoId)) << "no step beyond the actions";
        EXPECT_EQ(label(MainWindow::undoId), "Undo");
        EXPECT_EQ(fileText(), startText);

        for (std::size_t k = 0; k < sequence.actions.size(); ++k) {
            SCOPED_TRACE("redo " + std::to_string(k + 1) + ": " + sequence.actions[k].label);
            EXPECT_EQ(label(MainWindow::redoId), "Redo " + sequence.actions[k].label);
            ASSERT_TRUE(enabled(MainWindow::redoId));
            ASSERT_TRUE(redo());
            EXPECT_EQ(screen(), k + 1 < before.size() ? before[k + 1] : after);
            expectHistoryHoldsTheWindowsDesign();
        }
        EXPECT_FALSE(enabled(MainWindow::redoId));
        EXPECT_EQ(fileText(), finalText);
    }
}

// A name another element holds, or none, is refused with the reason; names
// and the description go into the file and come back from it.
TEST_F(Undo, RenamesAreCheckedAndNamesAndDescriptionAreSaved)
{
    listtest::select(*window, 2);
    for (const char* refused : {"d1", "   "}) {
        SCOPED_TRACE(refused);
        wxTEST_DIALOG(pressKey(window->elementList, WXK_F2),
                      wxExpectModal<wxTextEntryDialog>(refused),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the refusal"));
        EXPECT_EQ(path().getElement(2)->getName(), "Fold");
        EXPECT_FALSE(enabled(MainWindow::undoId));
    }
    wxTEST_DIALOG(pressKey(window->elementList, WXK_F2),
                  wxExpectModal<wxTextEntryDialog>("Fold mirror"));
    wxTEST_DIALOG(guitest::chooseMenuItem(window, MainWindow::editDescriptionId),
                  wxExpectModal<wxTextEntryDialog>(wxString::FromUTF8("Two lines,\nUTF-8: \xc2\xb5m")));
    const wxString saved = folder.file("renamed.quon");
    ASSERT_TRUE(Access::document(*window).save(saved, nullptr));
    const SetupFile::ReadResult back = SetupFile::read(std::string(saved.fn_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back.setup->elements[2].name, "Fold mirror");
    EXPECT_EQ(back.setup->description, "Two lines,\nUTF-8: \xc2\xb5m");
}

TEST_F(Undo, ADiagramClickIsUndoneWithBothParametersAndTheTable)
{
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("Fold -> f"));
    pressGenerate();
    ASSERT_NE(Access::StabilityDiagram(*window), nullptr);
    listtest::select(*window, 1);
    double* d = path().getElement(1)->getParameter(0);
    double* f = path().getElement(2)->getParameter(0);
    const double d0 = *d;
    const double f0 = *f;
    const std::vector<std::string> table0 = tableValues();

    const wxSize panel = window->stabilityDiagramPanel->GetClientSize();
    click(panel.x / 5, panel.y * 4 / 5);
    const double d1 = *path().getElement(1)->getParameter(0);
    const double f1 = *path().getElement(2)->getParameter(0);
    ASSERT_NE(d1, d0);
    ASSERT_NE(f1, f0);
    ASSERT_NE(tableValues(), table0);
    EXPECT_EQ(label(MainWindow::undoId), "Undo Stability Diagram Click");

    ASSERT_TRUE(undo());
    const double dBack = *path().getElement(1)->getParameter(0);
    const double fBack = *path().getElement(2)->getParameter(0);
    EXPECT_EQ(std::memcmp(&dBack, &d0, sizeof d0), 0);
    EXPECT_EQ(std::memcmp(&fBack, &f0, sizeof f0), 0);
    EXPECT_EQ(tableValues(), table0);
    EXPECT_EQ(window->elementList->GetSelection(), 1);
    EXPECT_NE(Access::StabilityDiagram(*window), nullptr) << "the map is still shown";
    EXPECT_EQ(label(MainWindow::redoId), "Redo Stability Diagram Click");

    // The map still answers clicks after the undo.
    ASSERT_TRUE(redo());
    EXPECT_EQ(*path().getElement(1)->getParameter(0), d1);
    EXPECT_EQ(*path().getElement(2)->getParameter(0), f1);
}

TEST_F(Undo, TypingInAFieldIsOneStepEndedByAPauseOrByLeavingTheField)
{
    ASSERT_EQ(listtest::text(window->WavelengthText->GetValue()), "1.064");
    type(window->WavelengthText, "1.0640");
    EXPECT_EQ(label(MainWindow::undoId), "Undo Edit Wavelength") << "while still typing";
    ASSERT_TRUE(undo());
    EXPECT_EQ(listtest::text(window->WavelengthText->GetValue()), "1.064");
    EXPECT_FALSE(enabled(MainWindow::undoId)) << "six keystrokes, one step";
    ASSERT_TRUE(redo());
    EXPECT_EQ(listtest::text(window->WavelengthText->GetValue()), "1.0640") << "the text as typed";

    // A pause of a second ends the step: what follows is another one.
    type(window->WavelengthText, "0.8");
    ASSERT_TRUE(guitest::waitFor([&] { return !Access::typingOpen(*window); }, 5000));
    window->WavelengthText->AppendText("5");
    // Leaving the field ends the step at once.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, window->WavelengthText->GetId());
    leave.SetEventObject(window->WavelengthText);
    window->WavelengthText->GetEventHandler()->ProcessEvent(leave);
    EXPECT_FALSE(Access::typingOpen(*window));
    window->WavelengthText->AppendText("5");

    const char* const expected[] = {"0.85", "0.8", "1.0640", "1.064"};
    for (const char* text : expected) {
        ASSERT_TRUE(undo());
        EXPECT_EQ(listtest::text(window->WavelengthText->GetValue()), text);
    }
    EXPECT_FALSE(enabled(MainWindow::undoId));
}

TEST_F(Undo, TheMenuNamesTheStepsAndFollowsTheHistory)
{
    const wxString title = window->GetTitle();
    EXPECT_EQ(label(MainWindow::undoId), "Undo");
    EXPECT_EQ(label(MainWindow::redoId), "Redo");
    EXPECT_FALSE(enabled(MainWindow::undoId));
    EXPECT_FALSE(enabled(MainWindow::redoId));

    listtest::addElement(*window, MatrixGenerator::lens, listtest::atEnd);
    EXPECT_EQ(label(MainWindow::undoId), "Undo Add Element");
    EXPECT_TRUE(enabled(MainWindow::undoId));
    EXPECT_EQ(window->GetTitle(), "*" + title);
    listtest::select(*window, 2);
    listtest::editValueCell(*window, 0, "80");
    EXPECT_EQ(label(MainWindow::undoId), "Undo Edit f of Fold");

    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(label(MainWindow::redoId), "Redo Add Element");
    EXPECT_TRUE(enabled(MainWindow::redoId));
    EXPECT_FALSE(enabled(MainWindow::undoId));
    EXPECT_EQ(window->GetTitle(), title) << "undone back to the file: no unsaved changes";

    // A new action drops what could have been redone.
    chooseConfiguration(1);
    EXPECT_EQ(label(MainWindow::undoId), "Undo Change Configuration");
    EXPECT_EQ(label(MainWindow::redoId), "Redo");
    EXPECT_FALSE(enabled(MainWindow::redoId));

    // The shortcuts survive every change of the labels.
    std::unique_ptr<wxAcceleratorEntry> undoKey(item(MainWindow::undoId)->GetAccel());
    std::unique_ptr<wxAcceleratorEntry> redoKey(item(MainWindow::redoId)->GetAccel());
    ASSERT_NE(undoKey, nullptr);
    ASSERT_NE(redoKey, nullptr);
    EXPECT_EQ(listtest::text(undoKey->ToString()), "Ctrl+Z");
    EXPECT_EQ(listtest::text(redoKey->ToString()), "Ctrl+Y");
    const auto& extra = item(MainWindow::redoId)->GetExtraAccels();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(listtest::text(extra[0].ToString()), "Ctrl+Shift+Z");

    // New starts a new history.
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId)),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes?"));
    EXPECT_FALSE(enabled(MainWindow::undoId));
    EXPECT_FALSE(enabled(MainWindow::redoId));
    EXPECT_EQ(label(MainWindow::undoId), "Undo");
}

// A range stepped with the keys (as with its arrows) writes its field
// without a text event; the design, which holds the range once both axes
// are chosen, is modified all the same, and undoing the step clears that.
TEST_F(Undo, ARangeSteppedByItsKeysIsAnUnsavedChange)
{
    ::Setup withAxes = folded();
    withAxes.diagram = ::Setup::Diagram{{"d1", "d", 50.0}, {"d2", "d", 60.0}};
    const wxString file = folder.file("with-axes.quon");
    ASSERT_TRUE(SetupFile::save(withAxes, std::string(file.fn_str())));
    ASSERT_TRUE(window->openFile(file));
    const wxString title = window->GetTitle();
    ASSERT_EQ(title.find('*'), wxString::npos);

    pressKey(window->StabilityXRange->textField(), WXK_UP);
    ASSERT_GT(window->StabilityXRange->GetValue(), 50.0);
    EXPECT_EQ(window->GetTitle(), "*" + title);
    ASSERT_TRUE(undo());
    EXPECT_EQ(window->StabilityXRange->GetValue(), 50.0);
    EXPECT_EQ(window->GetTitle(), title);
}

// A user found Ctrl+N dead while the element list had the focus: the list
// took the key for itself. New must come from anywhere in the window.
TEST_F(Undo, CtrlNStartsANewDesignFromTheListAndTheTable)
{
    for (bool fromList : {true, false}) {
        SCOPED_TRACE(fromList ? "list" : "table");
        ASSERT_TRUE(window->openFile(startFile));
        ASSERT_EQ(window->elementList->GetCount(), 5u);
        listtest::select(*window, 2);
        wxWindow* target = fromList ? static_cast<wxWindow*>(window->elementList)
                                    : window->elementDataTable->GetGridWindow();
        wxUIActionSimulator user;
        const wxRect box = target->GetScreenRect();
        user.MouseMove(box.x + 10, box.y + 10);
        user.MouseClick();
        ASSERT_TRUE(guitest::waitFor([&] { return target->HasFocus() || (!fromList && window->elementDataTable->HasFocus()); }));
        user.Char('N', wxMOD_CONTROL);
        EXPECT_TRUE(guitest::waitFor([&] { return window->elementList->GetCount() == 0u; }));
    }
}

TEST_F(Undo, TheShortcutsReachUndoAndRedo)
{
    listtest::addElement(*window, MatrixGenerator::lens, listtest::atEnd);
    ASSERT_EQ(window->elementList->GetCount(), 6u);
    wxUIActionSimulator user;
    const wxRect list = window->elementList->GetScreenRect();
    user.MouseMove(list.x + 10, list.y + 10);
    user.MouseClick();
    ASSERT_TRUE(guitest::waitFor([&] { return window->elementList->HasFocus(); }));
    struct Key {
        const char* name;
        int modifiers;
        char key;
        unsigned elements;
    };
    const Key keys[] = {
        {"Ctrl+Z", wxMOD_CONTROL, 'Z', 5},
        {"Ctrl+Y", wxMOD_CONTROL, 'Y', 6},
        {"Ctrl+Z again", wxMOD_CONTROL, 'Z', 5},
        {"Ctrl+Shift+Z", wxMOD_CONTROL | wxMOD_SHIFT, 'Z', 6},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        user.Char(k.key, k.modifiers);
        EXPECT_TRUE(guitest::waitFor([&] { return window->elementList->GetCount() == k.elements; }));
    }
}

}  // namespace
