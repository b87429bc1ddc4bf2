// The element list and its four buttons: the Add Element dialog, where new
// elements go, their names, removing and moving, and that buttons pressed
// at the wrong moment do nothing.
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cmath>
#include <string>
#include <vector>

using listtest::addElement;
using listtest::listEntries;
using listtest::select;
using listtest::text;
using Entries = std::vector<std::string>;

namespace {

// The dialog with its buttons reachable and its modal ending recorded
// instead of performed, so that it can be driven without a modal loop.
class RecordingAddElement : public AddElement {
public:
    // With no parent window, nothing else destroys the dialog. Each test that creates one on the
    // heap ends it with destroyAndWait.
    RecordingAddElement() : AddElement(nullptr, wxID_ANY, wxEmptyString) {}
    // The base method is not called, so the dialog stays shown and the object stays usable after
    // "Ok" or "Cancel". A handler that ended the dialog twice would leave two entries here.
    void EndModal(int code) override { results.push_back(code); }
    using AddElement::CancelButton;
    using AddElement::ElementChoice;
    using AddElement::NameText;
    using AddElement::OkayButton;
    using AddElement::ValueTexts;
    // Codes in the order the endings came. Empty means the dialog still counts as open, so tests
    // compare the whole vector with a single code to rule out both a missing and a doubled ending.
    std::vector<int> results;
};

// Names of the path's elements in path order, as the list shows them.
Entries pathEntries(MainWindow& window)
{
    Entries entries;
    BeamPath* path = MainWindowTestAccess::Path(window);
    for (int i = 0; i < path->getElements(); ++i) {
        MatrixGenerator* e = path->getElement(i);
        // Has to match the format of the list entries, since tests hold both against the same
        // expected strings: a lens named Lens1 gives "Lens1(Lens)".
        entries.push_back(e->getName() + "(" + e->getTypeString() + ")");
    }
    return entries;
}

// Catches a message box and keeps its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    // Only the pointer is kept, so the caller's string must outlive the wxTEST_DIALOG call that
    // uses this expectation.
    explicit ExpectMessage(wxString* message) : message(message) {}

protected:
    // The method is const, so the text leaves through the pointer and not through a member. The
    // returned code becomes the result of ShowModal, as if the user had pressed OK, and no box
    // waits for input.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *message = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* message;
};

}  // namespace

TEST(AddElementDialog, OffersEveryCatalogueKindInValueOrderAndStartsAtTheEndOfThePath)
{
    AddElement dialog(nullptr, wxID_ANY, wxEmptyString);
    EXPECT_EQ(text(dialog.GetTitle()), "Add Element");
    const AddElementChoices choices = addElementChoices(dialog);
    ASSERT_NE(choices.kind, nullptr);
    ASSERT_NE(choices.position, nullptr);

    // The order is part of the test: the loop below casts each list index to
    // MatrixGenerator::type, and later tests pass a type straight to SetSelection. A kind inserted
    // in the middle of one side alone would make the dialog add the wrong element.
    const Entries kinds = {"Propagation", "Flat Interface", "Curved Interface", "Lens",
                           "Custom Element", "Numerical ABCD Element", "Flat End Mirror",
                           "Curved End Mirror", "Curved Mirror", "Duct", "Brewster Plate",
                           "Thermal Lens"};
    // Fatal on purpose, because the loop asks for each index up to kinds.size() and a shorter list
    // would be read past its end.
    ASSERT_EQ(choices.kind->GetCount(), kinds.size());
    for (unsigned int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(text(choices.kind->GetString(i)), kinds[i]);
        EXPECT_EQ(MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(i)), kinds[i]);
    }
    ASSERT_EQ(choices.position->GetCount(), 3u);
    EXPECT_EQ(text(choices.position->GetString(0)), "Add at the end");
    EXPECT_EQ(text(choices.position->GetString(1)), "Add at the beginning");
    EXPECT_EQ(text(choices.position->GetString(2)), "Add after selected");

    EXPECT_EQ(dialog.getSelection(), 0);
    EXPECT_EQ(dialog.getPosition(), 0);
    // SetSelection sends no event, so the getters below have to read the controls themselves and
    // cannot rely on a handler having stored the choice.
    choices.kind->SetSelection(MatrixGenerator::duct);
    choices.position->SetSelection(2);
    EXPECT_EQ(dialog.getSelection(), MatrixGenerator::duct);
    EXPECT_EQ(dialog.getPosition(), 2);
}

TEST(AddElementDialog, OkEndsWithOneAndEveryOtherWayOutWithZero)
{
    struct Case {
        const char* way;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the dialog as their argument.
        void (*close)(RecordingAddElement&);
        int result;
    };
    const Case cases[] = {
        {"Ok", [](RecordingAddElement& d) { guitest::sendCommand(d.OkayButton, wxEVT_BUTTON); }, 1},
        {"Cancel",
         [](RecordingAddElement& d) { guitest::sendCommand(d.CancelButton, wxEVT_BUTTON); }, 0},
        {"close box", [](RecordingAddElement& d) { d.Close(); }, 0},
        {"Escape",
         [](RecordingAddElement& d) {
             // The key event is built by hand and given to the dialog's own handler, so the case
             // depends neither on keyboard focus nor on a window manager delivering a real key
             // press.
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(&d);
             d.GetEventHandler()->ProcessEvent(escape);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // A new dialog for each way out, so results starts empty and an ending from one case
        // cannot pass for that of the next.
        RecordingAddElement* dialog = new RecordingAddElement();
        dialog->Show();
        c.close(*dialog);
        EXPECT_EQ(dialog->results, std::vector<int>{c.result});
        guitest::destroyAndWait(dialog);
    }
}

// The dialog a user met was 198 x 75 px with its buttons cut off, and a
// new lens of f = 0 turned the whole system matrix into "-nan". Each kind
// now shows its parameters with the proposed values and the name the path
// would give it, and the dialog is as large as that needs.
TEST(AddElementDialog, ShowsTheKindsValuesAndNameAndFitsThemWithItsButtons)
{
    struct Case {
        MatrixGenerator::type kind;
        const char* name;
        // One inner vector per value field, of which the first string is compared. The outer size
        // is the expected number of fields, so {} stands for a kind without parameters.
        std::vector<std::vector<std::string>> rows;  // the values shown, in order
    };
    const Case cases[] = {
        {MatrixGenerator::propagation, "Propagation1", {{"50"}}},
        {MatrixGenerator::lens, "Lens1", {{"100"}}},
        {MatrixGenerator::curvedEndMirror, "Curved End Mirror1", {{"100"}}},
        {MatrixGenerator::flatEndMirror, "Flat End Mirror1", {}},
        {MatrixGenerator::curvedInterface, "Curved Interface1",
         {{"1"}, {"1.5"}, {"100"}, {"0"}, {"0"}}},
    };
    // One dialog serves all the cases, so its fields must be rebuilt on each change of kind: the
    // count goes 1, 1, 1, 0 and then 5. The step from 0 to 5 also makes the dialog grow after it
    // was at its smallest.
    RecordingAddElement* dialog = new RecordingAddElement();
    dialog->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->ElementChoice->SetSelection(c.kind);
        // Setting the selection from code raises no event, so the one a user's click would cause
        // is sent by hand. It is what makes the dialog exchange its name and value fields.
        guitest::sendCommand(dialog->ElementChoice, wxEVT_LISTBOX, c.kind);
        guitest::processPending();
        // No setTakenNames call was made here, so the number 1 at the end comes from the dialog's
        // own default naming.
        EXPECT_EQ(text(dialog->NameText->GetValue()), c.name);
        ASSERT_EQ(dialog->ValueTexts.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(text(dialog->ValueTexts[i]->GetValue()), c.rows[i][0]);
        // GetRect is relative to the control's parent, and this rectangle starts at the dialog's
        // client origin. The two can be compared as long as the controls are direct children of
        // the dialog.
        const wxRect inside(wxPoint(0, 0), dialog->GetClientSize());
        for (wxWindow* control : std::vector<wxWindow*>{dialog->OkayButton, dialog->CancelButton,
                                                        dialog->NameText}) {
            EXPECT_TRUE(inside.Contains(control->GetRect())) << text(control->GetLabel());
            // A control can lie inside the dialog and still be squeezed until its label is cut
            // off, so its height is checked against what it asks for.
            EXPECT_GE(control->GetSize().y, control->GetBestSize().y);
        }
        for (wxTextCtrl* value : dialog->ValueTexts)
            EXPECT_TRUE(inside.Contains(value->GetRect()));
    }
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    guitest::destroyAndWait(dialog);
}

// "Ok" with something the element cannot take keeps the dialog open and
// says why; a double click on a kind adds it as "Ok" does.
TEST(AddElementDialog, RefusesWhatTheElementCannotTakeAndADoubleClickAdds)
{
    struct Case {
        const char* what;
        MatrixGenerator::type kind;
        const char* name;
        const char* value;  // into the first value field
        const char* reason;  // a part of the text shown; empty: accepted
    };
    const Case cases[] = {
        {"zero radius", MatrixGenerator::curvedEndMirror, "M", "0", "ROC must not be 0"},
        {"decimal comma", MatrixGenerator::propagation, "Gap", "1,5", "is not a number"},
        {"not finite", MatrixGenerator::lens, "L", "inf", "must be a finite number"},
        {"empty name", MatrixGenerator::lens, "  ", "100", "needs a name"},
        {"taken name", MatrixGenerator::lens, "Lens1", "100", "is taken"},
        {"good", MatrixGenerator::lens, "Focus", "75.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingAddElement* dialog = new RecordingAddElement();
        // These two callbacks take the place of the path. The first returns the reason a name is
        // refused, or an empty string if it is free; the second proposes a name for a kind. For a
        // lens it proposes "Lens1", which the first refuses, so the accepted case has to bring its
        // own name.
        dialog->setTakenNames(
            [](const std::string& name) {
                return name == "Lens1" ? std::string("The name \"Lens1\" is taken") : std::string();
            },
            [](const std::string& kind) { return kind + "1"; });
        dialog->Show();
        dialog->ElementChoice->SetSelection(c.kind);
        guitest::sendCommand(dialog->ElementChoice, wxEVT_LISTBOX, c.kind);
        // Name and value are typed after the list event, because that event fills the fields with
        // the proposals for the new kind.
        dialog->NameText->SetValue(c.name);
        ASSERT_FALSE(dialog->ValueTexts.empty());
        dialog->ValueTexts[0]->SetValue(c.value);
        guitest::sendCommand(dialog->OkayButton, wxEVT_BUTTON);
        if (*c.reason) {
            EXPECT_TRUE(dialog->results.empty());
            bool shown = false;
            // Looks through the direct children for a static text that contains the reason, so the
            // test depends neither on which label shows it nor on the full wording.
            for (wxWindow* child : dialog->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    shown |= text(label->GetLabel()).find(c.reason) != std::string::npos;
            EXPECT_TRUE(shown) << "no text says \"" << c.reason << "\"";
        } else {
            EXPECT_EQ(dialog->results, std::vector<int>{1});
            // These expectations are fixed to the values of the "good" case. Another accepted case
            // in the table would need its own expected name and values.
            EXPECT_EQ(dialog->getName(), "Focus");
            EXPECT_EQ(dialog->getValues(), std::vector<double>{75.5});
        }
        guitest::destroyAndWait(dialog);
    }

    RecordingAddElement* dialog = new RecordingAddElement();
    dialog->Show();
    // Nothing is chosen or typed first: entry 0 is the initial selection, and its proposed name
    // and value must be acceptable as they stand.
    guitest::sendCommand(dialog->ElementChoice, wxEVT_LISTBOX_DCLICK, 0);
    EXPECT_EQ(dialog->results, std::vector<int>{1});
    guitest::destroyAndWait(dialog);
}

// Enter used to reopen the kind list instead of adding.
TEST(AddElementDialog, EnterAddsFromTheKindListAndFromTheNameField)
{
    for (bool inName : {false, true}) {
        SCOPED_TRACE(inName ? "name field" : "kind list");
        RecordingAddElement* dialog = new RecordingAddElement();
        dialog->Show();
        dialog->Raise();
        wxWindow* target = inName ? static_cast<wxWindow*>(dialog->NameText)
                                  : static_cast<wxWindow*>(dialog->ElementChoice);
        wxUIActionSimulator user;
        // The simulator moves the real pointer in screen coordinates, hence GetScreenRect. The
        // small offset brings the click inside the control and off its border.
        const wxRect box = target->GetScreenRect();
        user.MouseMove(box.x + 10, box.y + 8);
        user.MouseClick();
        // Focus arrives through the event loop some time after the click. A Return sent before
        // that could go to another control.
        ASSERT_TRUE(guitest::waitFor([&] { return target->HasFocus(); }));
        user.Char(WXK_RETURN);
        EXPECT_TRUE(guitest::waitFor([&] { return !dialog->results.empty(); }));
        EXPECT_EQ(dialog->results, std::vector<int>{1});
        guitest::destroyAndWait(dialog);
    }
}

// From a new design to a stable half-symmetric cavity with its eigen beam:
// New, then per mirror and gap "Add Element" and a double click on the kind,
// seven actions with no value typed (eighteen before the dialog proposed
// values). L = 50 mm against R = 100 mm gives w0^2 = (lambda / pi)
// sqrt(L (R - L)) on the flat mirror (Kogelnik and Li 1966): 0.126157 mm
// at 1 um.
TEST_F(MainWindowFixture, AHalfSymmetricCavityTakesSevenActionsFromNew)
{
    CountingMainWindow& w = *window;
    // Gives "New" something to discard, so the empty list checked below shows that the path was
    // really cleared.
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    wxCommandEvent fresh(wxEVT_MENU, MainWindow::newSetupId);
    // The question box is optional, so the test holds whether or not the window asks before
    // discarding. If it does ask, the answer is No, and the design must still be cleared.
    wxTEST_DIALOG(w.GetEventHandler()->ProcessEvent(fresh),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Optional());
    ASSERT_EQ(w.elementList->GetCount(), 0u);
    for (MatrixGenerator::type kind : {MatrixGenerator::flatEndMirror, MatrixGenerator::propagation,
                                       MatrixGenerator::curvedEndMirror})
        addElement(w, kind, listtest::atEnd);
    EXPECT_EQ(listEntries(w), (Entries{"Flat End Mirror1(Flat End Mirror)",
                                       "Propagation1(Propagation)",
                                       "Curved End Mirror1(Curved End Mirror)"}));
    double shown = 0.0;
    // ToCDouble expects a decimal point whatever the locale, and fails unless the whole text is a
    // number. An empty field therefore stops the test here.
    ASSERT_TRUE(w.InnitialWXText->GetValue().ToCDouble(&shown))
        << text(w.InnitialWXText->GetValue());
    const double pi = 3.14159265358979323846;
    // In mm, lambda is 0.001 and L (R - L) is 50 * 50, whose root is 50. So w0^2 = 0.001 / pi * 50
    // = 0.0159155 and w0 = 0.126157. The tolerance is half a unit in the sixth decimal.
    EXPECT_NEAR(shown, std::sqrt(0.001 / pi * std::sqrt(50.0 * 50.0)), 5e-7);
    EXPECT_EQ(text(w.textSystemMatrixAX->GetValue()).find("nan"), std::string::npos);
}

// Where "Add Element" puts the new element, starting from a path built by
// appending `initial`, with list entry `selected` selected (-1: none).
struct AddCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and consist
    // of letters, digits and underscores.
    const char* name;
    std::vector<MatrixGenerator::type> initial;
    // -1 equals wxNOT_FOUND, so the value can be compared with GetSelection after the add as well.
    // This works because no case inserts an element ahead of a selected one; that would push the
    // selected entry down to another index.
    int selected;
    MatrixGenerator::type kind;
    listtest::Position position;
    // The code the Add dialog ends with: 1 adds the element, 0 cancels.
    int result;
    Entries expected;
};

// Each parameter runs as a test of its own with a fresh fixture, so the names count from 1 again
// in every case.
class AddPlacement : public MainWindowFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddPlacement, PutsTheNamedElementInPathAndListAtTheChosenPlace)
{
    const AddCase& c = GetParam();
    CountingMainWindow& w = *window;
    for (MatrixGenerator::type kind : c.initial) {
        addElement(w, kind, listtest::atEnd);
    }
    if (c.selected >= 0) {
        select(w, c.selected);
    }
    MatrixGenerator* shown = MainWindowTestAccess::CurrentMatrix(w);
    const int rows = w.elementDataTable->GetNumberRows();
    // Drops the calls made while the path was built, so the counts below belong to the one add
    // under test.
    w.resetCalls();

    addElement(w, c.kind, c.position, c.result);

    // The handler runs once even when the dialog is cancelled; in that case the expected entries
    // are simply the initial ones.
    EXPECT_EQ(w.calls("addElement"), 1);
    EXPECT_EQ(listEntries(w), c.expected);
    EXPECT_EQ(pathEntries(w), c.expected);
    // Adding leaves the selection, the table and the element it shows alone.
    EXPECT_EQ(w.elementList->GetSelection(), c.selected);
    EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(w), shown);
    EXPECT_EQ(w.elementDataTable->GetNumberRows(), rows);
    EXPECT_EQ(w.calls("elementSelected"), 0);
}

const MatrixGenerator::type P = MatrixGenerator::propagation;
const MatrixGenerator::type L = MatrixGenerator::lens;
const MatrixGenerator::type F = MatrixGenerator::flatEndMirror;
const MatrixGenerator::type I = MatrixGenerator::flatInterface;

// Numbers follow the free names of a kind, not the place in the path: adding a lens in front of
// {F, P, L} puts Lens2 first and leaves Lens1 last. "After selected" means index selected + 1, so
// selection 1 gives index 2, and with nothing selected -1 gives index 0, the front.
INSTANTIATE_TEST_SUITE_P(
    ElementList, AddPlacement,
    ::testing::Values(
        AddCase{"SecondLensAtTheEnd", {L}, -1, L, listtest::atEnd, 1, {"Lens1(Lens)", "Lens2(Lens)"}},
        AddCase{"FirstInterfaceNamedAfterItsKind", {}, -1, I, listtest::atEnd, 1,
                {"Flat Interface1(Flat Interface)"}},
        AddCase{"AtTheBeginning", {F, P, L}, -1, L, listtest::atBeginning, 1,
                {"Lens2(Lens)", "Flat End Mirror1(Flat End Mirror)", "Propagation1(Propagation)",
                 "Lens1(Lens)"}},
        AddCase{"AfterTheSecondOfThree", {F, P, F}, 1, L, listtest::afterSelected, 1,
                {"Flat End Mirror1(Flat End Mirror)", "Propagation1(Propagation)", "Lens1(Lens)",
                 "Flat End Mirror2(Flat End Mirror)"}},
        AddCase{"AfterTheLastAppends", {F, P}, 1, P, listtest::afterSelected, 1,
                {"Flat End Mirror1(Flat End Mirror)", "Propagation1(Propagation)",
                 "Propagation2(Propagation)"}},
        AddCase{"AfterSelectedWithNothingSelectedGoesFirst", {F, P}, -1, L,
                listtest::afterSelected, 1,
                {"Lens1(Lens)", "Flat End Mirror1(Flat End Mirror)", "Propagation1(Propagation)"}},
        AddCase{"CancelChangesNothing", {F, P}, 0, L, listtest::atBeginning, 0,
                {"Flat End Mirror1(Flat End Mirror)", "Propagation1(Propagation)"}}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowFixture, CancelledAddStillRefreshesTheResults)
{
    CountingMainWindow& w = *window;
    // The field starts out empty, so the number expected at the end can only come from a refresh
    // that the cancelled add caused.
    ASSERT_EQ(text(w.textSystemMatrixAX->GetValue()), "");
    addElement(w, MatrixGenerator::lens, listtest::atEnd, 0);
    EXPECT_EQ(MainWindowTestAccess::Path(w)->getElements(), 0);
    // The system matrix of the empty path is the unit matrix.
    EXPECT_EQ(text(w.textSystemMatrixAX->GetValue()), "1.000000");
}

TEST_F(MainWindowFixture, CustomElementIsRefusedWithAMessageWhereverItShouldGo)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 0);
    const Entries before = {"Lens1(Lens)"};
    for (listtest::Position position :
         {listtest::atEnd, listtest::atBeginning, listtest::afterSelected}) {
        SCOPED_TRACE(position);
        // Declared anew in each round, so a text left from the round before cannot satisfy the
        // check.
        wxString message;
        // The button is pressed directly because two dialogs have to be expected, in this order:
        // first the Add dialog, then the message. The macro reports a failure if either does not
        // appear.
        wxTEST_DIALOG(guitest::sendCommand(w.AddButton, wxEVT_BUTTON),
                      wxExpectModal<AddElement>(MatrixGenerator::custom, position),
                      ExpectMessage(&message));
        EXPECT_NE(text(message).find("Custom Element"), std::string::npos) << text(message);
        EXPECT_EQ(listEntries(w), before);
        EXPECT_EQ(pathEntries(w), before);
        EXPECT_EQ(w.elementList->GetSelection(), 0);
    }
    // The next element still gets the first free name.
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    EXPECT_EQ(listEntries(w), (Entries{"Lens1(Lens)", "Lens2(Lens)"}));
}

TEST_F(MainWindowFixture, RemovingEmptiesTheTableAndTheNextLensFillsTheFreedName)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 0);
    // Makes sure the table is filled before the removal, as the 0 rows expected later would
    // otherwise prove nothing.
    ASSERT_EQ(w.elementDataTable->GetNumberRows(), 1);
    EXPECT_TRUE(w.RemoveButton->IsEnabled());

    guitest::sendCommand(w.RemoveButton, wxEVT_BUTTON);
    // The remaining lens keeps its number and does not move up to Lens1.
    EXPECT_EQ(listEntries(w), Entries{"Lens2(Lens)"});
    EXPECT_EQ(w.elementList->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(w.elementDataTable->GetNumberRows(), 0);
    EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(w), nullptr);
    // Nothing is selected any more, so there is nothing to remove or move.
    EXPECT_FALSE(w.RemoveButton->IsEnabled());
    EXPECT_FALSE(w.UpButton->IsEnabled());
    EXPECT_FALSE(w.DownButton->IsEnabled());

    addElement(w, MatrixGenerator::lens, listtest::atBeginning);
    // With one lens left, counting would give Lens2 again, a name in use. The new lens takes the
    // lowest free number instead, which is 1.
    EXPECT_EQ(listEntries(w), (Entries{"Lens1(Lens)", "Lens2(Lens)"}));
    EXPECT_EQ(pathEntries(w), (Entries{"Lens1(Lens)", "Lens2(Lens)"}));
}

// Buttons pressed where there is nothing to do: no change, no refresh of
// the results, no crash.
TEST_F(MainWindowFixture, ButtonsWithoutAPlaceToGoDoNothing)
{
    struct Case {
        const char* name;
        // Number of elements the path must have before the button is pressed. The window is shared
        // by all the cases, so the loops below add or remove elements until the count fits.
        int elements;
        int selected;
        enum { remove, up, down } button;
    };
    const Case cases[] = {
        {"Remove on an empty path", 0, -1, Case::remove},
        {"Up on an empty path", 0, -1, Case::up},
        {"Down on an empty path", 0, -1, Case::down},
        {"Remove with nothing selected", 3, -1, Case::remove},
        {"Up with nothing selected", 3, -1, Case::up},
        {"Down with nothing selected", 3, -1, Case::down},
        {"Up on the first", 3, 0, Case::up},
        {"Down on the last", 3, 2, Case::down},
        {"Up on the only element", 1, 0, Case::up},
        {"Down on the only element", 1, 0, Case::down},
    };
    CountingMainWindow& w = *window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going from 3 elements to 1 removes the first one twice, which leaves Lens3. This is why
        // the expected entries are read from the path and not written out.
        while (MainWindowTestAccess::Path(w)->getElements() < c.elements) {
            addElement(w, MatrixGenerator::lens, listtest::atEnd);
        }
        while (MainWindowTestAccess::Path(w)->getElements() > c.elements) {
            select(w, 0);
            guitest::sendCommand(w.RemoveButton, wxEVT_BUTTON);
        }
        w.elementList->SetSelection(wxNOT_FOUND);
        if (c.selected >= 0) {
            select(w, c.selected);
        }
        // With nothing selected the window disables these buttons. Enabling them here leaves it to
        // the handlers themselves to notice that there is nothing to do.
        w.RemoveButton->Enable();
        w.UpButton->Enable();
        w.DownButton->Enable();
        const Entries before = pathEntries(w);
        const auto rows = listtest::tableRows(w);
        // A marker that any refresh would overwrite with a number. It is set after the adds and
        // selections, which refresh or may refresh the field themselves, and with ChangeValue
        // because that sends no text event.
        w.textSystemMatrixAX->ChangeValue("untouched");
        w.resetCalls();

        guitest::sendCommand(c.button == Case::remove ? w.RemoveButton
                             : c.button == Case::up   ? w.UpButton
                                                      : w.DownButton,
                             wxEVT_BUTTON);

        EXPECT_EQ(pathEntries(w), before);
        EXPECT_EQ(listEntries(w), before);
        EXPECT_EQ(w.elementList->GetSelection(), c.selected);
        EXPECT_EQ(listtest::tableRows(w), rows);
        EXPECT_EQ(text(w.textSystemMatrixAX->GetValue()), "untouched") << "the results were refreshed";
        EXPECT_EQ(w.calls("checkInitBeam"), 0);
    }
}

TEST_F(MainWindowFixture, UpAndDownMoveTheSelectedElementAndKeepItSelectedAndShown)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::flatEndMirror, listtest::atEnd);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    addElement(w, MatrixGenerator::propagation, listtest::atEnd);
    const std::string mirror = "Flat End Mirror1(Flat End Mirror)";
    const std::string lens = "Lens1(Lens)";
    const std::string space = "Propagation1(Propagation)";

    select(w, 1);
    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
    EXPECT_EQ(listEntries(w), (Entries{lens, mirror, space}));
    EXPECT_EQ(pathEntries(w), (Entries{lens, mirror, space}));
    EXPECT_EQ(w.elementList->GetSelection(), 0);
    // Compares pointers: the element shown is the very object now first in the path, not a copy
    // made by the move.
    EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(w), MainWindowTestAccess::Path(w)->getElement(0u));
    EXPECT_EQ(listtest::tableRows(w), (std::vector<Entries>{{"f", "100.000000", "mm"}}));

    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);  // already first
    EXPECT_EQ(pathEntries(w), (Entries{lens, mirror, space}));
    EXPECT_EQ(w.elementList->GetSelection(), 0);

    // The second press works only if the selection followed the first: the lens goes from index 0
    // to 1 and then to 2.
    guitest::sendCommand(w.DownButton, wxEVT_BUTTON);
    guitest::sendCommand(w.DownButton, wxEVT_BUTTON);
    EXPECT_EQ(listEntries(w), (Entries{mirror, space, lens}));
    EXPECT_EQ(pathEntries(w), (Entries{mirror, space, lens}));
    EXPECT_EQ(w.elementList->GetSelection(), 2);
    EXPECT_EQ(listtest::tableRows(w), (std::vector<Entries>{{"f", "100.000000", "mm"}}));

    guitest::sendCommand(w.DownButton, wxEVT_BUTTON);  // already last
    EXPECT_EQ(pathEntries(w), (Entries{mirror, space, lens}));
    EXPECT_EQ(w.elementList->GetSelection(), 2);
}

TEST_F(MainWindowFixture, AValueTypedBeforeAMoveTravelsWithTheElement)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::propagation, listtest::atEnd);
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    select(w, 1);
    // Taken before the edit and the move, so the checks below can tell that the same object has
    // moved and that it holds the typed value in place of the proposed 100.
    MatrixGenerator* lens = MainWindowTestAccess::CurrentMatrix(w);
    listtest::editValueCell(w, 0, "50");
    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
    EXPECT_EQ(MainWindowTestAccess::Path(w)->getElement(0u), lens);
    EXPECT_DOUBLE_EQ(*lens->getParameter(0), 50.0);
    EXPECT_EQ(listtest::tableRows(w), (std::vector<Entries>{{"f", "50.000000", "mm"}}));
}

TEST_F(MainWindowFixture, TheFirstSelectionEnablesRemoveUpAndDown)
{
    CountingMainWindow& w = *window;
    addElement(w, MatrixGenerator::lens, listtest::atEnd);
    // Adding does not select the new element, so the three buttons stay disabled although the path
    // is no longer empty.
    EXPECT_FALSE(w.RemoveButton->IsEnabled());
    EXPECT_FALSE(w.UpButton->IsEnabled());
    EXPECT_FALSE(w.DownButton->IsEnabled());
    select(w, 0);
    EXPECT_TRUE(w.RemoveButton->IsEnabled());
    EXPECT_TRUE(w.UpButton->IsEnabled());
    EXPECT_TRUE(w.DownButton->IsEnabled());
    EXPECT_TRUE(w.AddButton->IsEnabled());
}
