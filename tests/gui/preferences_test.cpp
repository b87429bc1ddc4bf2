// Edit > Preferences ...: the defaults are the program as it was without
// preferences; accepted values are kept in the configuration, come back in
// the next window and change what they govern; a value out of its range is
// refused in the dialog and never stored.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/app/PreferenceStore.h"
#include "gui/dialogs/PreferencesDialog.h"
#include "lib/render/diagramgeometry.h"
#include "lib/io/numbertext.h"
#include "lib/design/preferences.h"
#include "lib/analysis/propagation.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/stattext.h>

#include <string>

namespace {

using Access = MainWindowTestAccess;

// Converts to UTF-8 so that labels and fields compare with plain literals and print readably in
// failure messages.
std::string text(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Runs each test on a real main window with the preference entries cleared before and after it.
// The helpers work the dialog through its own controls and read the configuration directly, so a
// test can compare what was typed, what took effect and what was stored.
class PreferencesTest : public DiagramFixture {
protected:
    void SetUp() override
    {
        // Every test starts from a user who never set anything; the window
        // reads the configuration when it is made.
        forget();
        DiagramFixture::SetUp();
    }

    // The window goes first and the entries second, so anything written while the window is being
    // taken down is cleared too and does not reach the next test.
    void TearDown() override
    {
        DiagramFixture::TearDown();
        forget();
    }

    // The element positions option lives under /View, outside the group, and needs its own
    // deletion. Entries that do not exist are no problem, so this also works on a fresh
    // configuration.
    static void forget()
    {
        wxConfigBase* config = wxConfigBase::Get();
        config->DeleteGroup("/Preferences");
        config->DeleteEntry("/View/ShowElementPositions");
        config->Flush();
    }

    // Picks the menu entry by its number and then looks for the dialog by type among the window's
    // children. It returns null when the command fails or no dialog appears, so callers assert on
    // the result before using it.
    PreferencesDialog* openDialog()
    {
        if (!guitest::chooseMenuItem(window, 521))
            return nullptr;
        for (wxWindow* child : window->GetChildren())
            if (PreferencesDialog* dialog = dynamic_cast<PreferencesDialog*>(child))
                return dialog;
        return nullptr;
    }

    // The pending events are run so that the outcome of the press is visible on return. After an
    // accepted press the dialog may be gone, and its pointer must not be used unless dialogOpen()
    // still says true.
    static void pressOk(PreferencesDialog* dialog)
    {
        guitest::sendCommand(dialog->okButton, wxEVT_BUTTON);
        guitest::processPending();
    }

    // A closed dialog can stay in the list of children until its deferred deletion runs, so one
    // marked for deletion counts as closed.
    bool dialogOpen() const
    {
        for (wxWindow* child : window->GetChildren())
            if (dynamic_cast<PreferencesDialog*>(child) && !child->IsBeingDeleted())
                return true;
        return false;
    }

    // What the configuration holds under /Preferences, entry by entry.
    static std::string stored()
    {
        wxConfigBase* config = wxConfigBase::Get();
        std::string all;
        // The fixed order of the keys makes the result comparable as one string. A new preference
        // has to be added here, or the checks for an empty store will not notice it.
        for (const char* key : {"SamplingStep", "MapPoints", "SweepWidthX", "SweepWidthY",
                                "ResultDigits"}) {
            wxString value;
            // Read reports whether the entry exists, so a missing entry adds nothing and an
            // untouched configuration gives an empty string, even though the program has defaults
            // for these values.
            if (config->Read(wxString("/Preferences/") + key, &value))
                all += std::string(key) + "=" + text(value) + ";";
        }
        return all;
    }
};

}  // namespace

TEST_F(PreferencesTest, DefaultsAreTheProgramWithoutPreferences)
{
    const Preferences defaults;
    // Comparing with a freshly made sampler, and below with the diagram's own constant, ties the
    // defaults to the code they govern: changing one side alone fails here.
    EXPECT_EQ(defaults.samplingStep, Propagation().getStepSize());
    EXPECT_EQ(defaults.mapPoints, diagram::samples);
    EXPECT_EQ(defaults.resultDigits, 6) << "printf's %f";
    EXPECT_EQ(defaults.refusal(), "");

    // A window of a user without preferences.
    EXPECT_EQ(Access::settings(*window), defaults);
    EXPECT_EQ(Access::BeamPropagation(*window)->getStepSize(), 0.1);
    EXPECT_EQ(window->StabilityXRange->GetValue(), 10);
    EXPECT_EQ(window->StabilityYRange->GetValue(), 10);
    buildCavity();
    refresh();
    EXPECT_EQ(text(window->textSystemMatrixBX->GetValue()), "100.000000");
    EXPECT_EQ(stored(), "") << "nothing is stored before the user asks";

    // OK without a change stores the defaults and changes nothing.
    PreferencesDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The field shows the short form of the number, not one padded to the six digits used for
    // results.
    EXPECT_EQ(text(dialog->samplingStepText->GetValue()), "0.1");
    EXPECT_EQ(text(dialog->mapPointsText->GetValue()), "300");
    pressOk(dialog);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(PreferenceStore::load(), defaults);
    EXPECT_EQ(text(window->textSystemMatrixBX->GetValue()), "100.000000");
}

TEST_F(PreferencesTest, AcceptedValuesAreKeptAndChangeWhatTheyGovern)
{
    buildCavity();
    refresh();
    // The axes are chosen before the dialog opens, so the new sweep widths meet an open design
    // with a diagram set up, and the later Generate has two parameters to sweep.
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));

    PreferencesDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->samplingStepText->SetValue("0.5");
    dialog->mapPointsText->SetValue("120");
    // Widths are real numbers in the parameter's unit: 0.05 rad is a sweep.
    dialog->sweepWidthXText->SetValue("0.05");
    // Blanks around a number are accepted, unlike text after it: "0.5 mm" is refused in the test
    // below.
    dialog->sweepWidthYText->SetValue(" 40 ");
    dialog->resultDigitsText->SetValue("3");
    dialog->elementPositionsBox->SetValue(true);
    pressOk(dialog);
    // The message is read only if the assertion fails, which means the dialog is still open and
    // the pointer is valid.
    ASSERT_FALSE(dialogOpen()) << text(dialog->message->GetLabel());

    // The sampler steps 0.5 mm: the start, one position after each of the
    // three elements and 199 inside the 100 mm of d1 (0.5 ... 99.5).
    EXPECT_EQ(Access::BeamPropagation(*window)->getStepSize(), 0.5);
    EXPECT_EQ(Access::BeamPropagation(*window)->getSamples(), 1 + 3 + 199);
    EXPECT_EQ(text(window->textSystemMatrixBX->GetValue()), "100.000");
    EXPECT_EQ(window->StabilityXRange->GetValue(), 0.05);
    EXPECT_EQ(window->StabilityYRange->GetValue(), 40);
    // The text is checked besides the value, because a field that displayed whole numbers would
    // hide a width of 0.05.
    EXPECT_EQ(text(window->StabilityXRange->textField()->GetValue()), "0.05");
    EXPECT_TRUE(Access::viewOptions(*window).showElementPositions);
    EXPECT_TRUE(window->GetMenuBar()->IsChecked(MainWindow::viewElementPositionsId));

    // The open design took the new widths as one step that undo takes back.
    EXPECT_EQ(text(window->GetMenuBar()->FindItem(MainWindow::undoId)->GetItemLabelText()),
              "Undo Change Diagram Range");
    // A single undo must bring back both widths; if each were its own step, one of them would
    // still hold its new value here.
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::undoId));
    EXPECT_EQ(window->StabilityXRange->GetValue(), 10);
    EXPECT_EQ(window->StabilityYRange->GetValue(), 10);
    // Redo puts the new widths back for the diagram generated next.
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::redoId));
    EXPECT_EQ(window->StabilityXRange->GetValue(), 0.05);
    EXPECT_EQ(window->StabilityYRange->GetValue(), 40);
    // The number of map points shows only in a computed grid, so the diagram is generated before
    // its size is checked.
    pressGenerate();
    EXPECT_EQ(Access::stabilityGridPoints(*window), 120);

    // The next run finds them in the configuration.
    EXPECT_EQ(stored(), "SamplingStep=0.5;MapPoints=120;SweepWidthX=0.05;SweepWidthY=40;"
                        "ResultDigits=3;");
    // The second window is made by hand because calling SetUp again would clear the very entries
    // it has to read. The old window is gone before the fixture's pointer is replaced, and
    // TearDown then deals with the new one.
    guitest::destroyAndWait(window);
    window = new CountingMainWindow();
    ASSERT_TRUE(guitest::showAndWait(window));
    EXPECT_EQ(Access::BeamPropagation(*window)->getStepSize(), 0.5);
    EXPECT_EQ(window->StabilityXRange->GetValue(), 0.05);
    EXPECT_EQ(window->StabilityYRange->GetValue(), 40);
    EXPECT_EQ(Access::settings(*window).mapPoints, 120);
    EXPECT_EQ(Access::settings(*window).resultDigits, 3);
    EXPECT_TRUE(Access::viewOptions(*window).showElementPositions);
}

TEST_F(PreferencesTest, ValuesOutOfRangeAreRefusedWithAMessageAndNeverStored)
{
    // Each row names one field, the text typed into it and a part of the message expected. Many
    // values sit just past a limit, such as 9 and 1001 for a grid of 10 to 1000 points; others are
    // not finite, not whole or not numbers. 1e12 is whole but too large for a 32-bit integer, and
    // must still get the range message.
    const struct {
        const char* field;
        const char* typed;
        const char* says;
    } cases[] = {
        {"step", "0", "sampling step must lie between 0.001 and 1000 mm"},
        {"step", "-0.1", "sampling step must lie between"},
        {"step", "0.0005", "sampling step must lie between"},
        {"step", "1000.5", "sampling step must lie between"},
        {"step", "inf", "sampling step must lie between"},
        {"step", "nan", "sampling step must lie between"},
        {"step", "", "sampling step is not a number"},
        {"step", "0.5 mm", "sampling step is not a number"},
        {"grid", "9", "10 to 1000 points per axis"},
        {"grid", "1001", "10 to 1000 points per axis"},
        {"grid", "1e12", "10 to 1000 points per axis"},
        {"grid", "150.5", "grid must be a whole number"},
        {"width x", "-1", "x sweep width must lie between 0 and 100000 in the parameter's unit"},
        {"width y", "100001", "y sweep width must lie between 0 and 100000"},
        {"width y", "inf", "y sweep width must lie between"},
        {"width y", "ten", "y sweep width is not a number"},
        {"width x", "0,05", "x sweep width is not a number"},
        {"digits", "16", "0 to 15 digits"},
        {"digits", "-1", "0 to 15 digits"},
    };
    buildCavity();
    refresh();
    // Taken once before the loop, so a change slipping through in one case also shows in the cases
    // after it.
    const Preferences before = Access::settings(*window);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        PreferencesDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // A good value in every other field: only the bad one may refuse.
        wxTextCtrl* const fields[] = {dialog->samplingStepText, dialog->mapPointsText,
                                      dialog->sweepWidthXText, dialog->sweepWidthYText,
                                      dialog->resultDigitsText};
        // The names, the good values and the fields above share one order, and the loop below
        // pairs them by index. For the row "grid" with "9" the dialog gets 0.2, 9, 20, 20 and 4.
        const char* const names[] = {"step", "grid", "width x", "width y", "digits"};
        const char* const good[] = {"0.2", "200", "20", "20", "4"};
        for (int k = 0; k < 5; ++k)
            fields[k]->SetValue(std::string(names[k]) == c.field ? c.typed : good[k]);
        pressOk(dialog);

        EXPECT_TRUE(dialogOpen()) << "the dialog stays open for a correction";
        EXPECT_NE(text(dialog->message->GetLabel()).find(c.says), std::string::npos)
            << text(dialog->message->GetLabel());
        // Four of the five fields held good new values, so an empty store shows that a refusal
        // keeps back the whole set and not just the bad entry.
        EXPECT_EQ(stored(), "");
        EXPECT_EQ(Access::settings(*window), before);
        // The running sampler and the displayed results are checked as well, since values could be
        // applied without being stored.
        EXPECT_EQ(Access::BeamPropagation(*window)->getStepSize(), 0.1);
        EXPECT_EQ(text(window->textSystemMatrixBX->GetValue()), "100.000000");
        guitest::sendCommand(dialog->cancelButton, wxEVT_BUTTON);
        // The next case opens a dialog of its own, so this one must be gone first; otherwise
        // openDialog could find the old one among the children.
        ASSERT_TRUE(guitest::waitFor([&] { return !dialogOpen(); }));
    }
}

// The entries are written past the dialog and its checks, as an editor would do. The values are
// then loaded directly, because the fixture's window was made before they were written.
TEST_F(PreferencesTest, AHandEditedConfigurationCostsOnlyTheBadValues)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/Preferences/SamplingStep", "0,5");   // a comma: not a number here
    config->Write("/Preferences/MapPoints", 5000L);        // out of range
    config->Write("/Preferences/ResultDigits", 4L);        // good
    config->Flush();
    const Preferences loaded = PreferenceStore::load();
    // Loading judges each entry by itself: the unreadable step falls back to 0.1 and the 5000
    // points, above the limit of 1000, to 300, while the valid 4 digits survive beside them.
    EXPECT_EQ(loaded.samplingStep, 0.1);
    EXPECT_EQ(loaded.mapPoints, 300);
    EXPECT_EQ(loaded.resultDigits, 4);
}
