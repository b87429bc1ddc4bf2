// The menu commands: saving the plot data through the file dialog, the
// refresh of both plots, the beam path listing, the About box and the
// placeholders.
#include "gui/dialogs/About.h"
#include "lib/analysis/propagation.h"
#include "lib/analysis/stability.h"
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/testsupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

using testsupport::slurp;
using testsupport::exists;

// Answers a message box with OK and keeps its text for the test.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    // The text goes out through a shared pointer because `OnInvoked` is const and the expectation
    // itself is only a temporary inside wxTEST_DIALOG; the test's own copy of the pointer stays
    // readable afterwards.
    explicit ExpectMessage(std::shared_ptr<wxString> shown) : shown(std::move(shown)) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *shown = dialog->GetMessage();
        return wxID_OK;
    }

private:
    std::shared_ptr<wxString> shown;
};

// Checks the About box and closes it the way `close` says.
class ExpectAbout : public wxExpectModalBase<About, ExpectAbout> {
public:
    // `okButton` sends a click to the button, `closeBox` calls `Close()`, so the two ways out of
    // the dialog are tried separately.
    enum Close { okButton, closeBox };
    ExpectAbout(Close close, std::shared_ptr<wxWeakRef<wxWindow>> seen)
        : close(close), seen(std::move(seen))
    {
    }

protected:
    // Runs in place of the modal loop, and its return value becomes the result of `ShowModal`. It
    // returns int, so the fatal ASSERT macros, which need a void function, cannot be used; hence
    // EXPECT followed by `if (ok)`.
    int OnInvoked(About* box) const override
    {
        *seen = box;
        EXPECT_EQ(box->GetTitle(), "About Quon");
        EXPECT_EQ(box->GetSize(), wxSize(298, 148));
        // The style is a combination of several bits: all of them must be set, while extra ones
        // are allowed.
        EXPECT_EQ(box->GetWindowStyleFlag() & wxDEFAULT_DIALOG_STYLE, wxDEFAULT_DIALOG_STYLE);
        wxButton* ok = dynamic_cast<wxButton*>(box->FindWindow(1));
        EXPECT_NE(ok, nullptr);
        if (ok) {
            EXPECT_EQ(ok->GetLabel(), "OK");
        }
        // Without this flag the loop would pass silently on a box with no static text at all.
        bool hasText = false;
        for (wxWindow* child : box->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                hasText = true;
                const wxString label = text->GetLabel();
                EXPECT_TRUE(label.StartsWith("\nQuon Version 0.9.0\n\n")) << label;
                // The prefix checked above already holds three newlines, one before the version
                // and two after it, so what follows must be a single line.
                EXPECT_EQ(label.Freq('\n'), 3) << label;
            }
        EXPECT_TRUE(hasText);

        // Cleared first, so that the 1 expected after the click can only have been set by handling
        // that click.
        box->SetReturnCode(0);
        if (close == okButton && ok) {
            // The event carries the button's id, 1, and is processed synchronously, so the return
            // code can be read on the next line.
            wxCommandEvent click(wxEVT_BUTTON, 1);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(box->GetReturnCode(), 1);
        } else {
            box->Close();
        }
        EXPECT_FALSE(box->IsShown());
        return box->GetReturnCode();
    }

private:
    Close close;
    // A weak reference turns null when the window is destroyed, which lets the test watch for the
    // end of the box without owning it or holding a dangling pointer.
    std::shared_ptr<wxWeakRef<wxWindow>> seen;
};

class Menus : public DiagramFixture {
protected:
    void SetUp() override
    {
        DiagramFixture::SetUp();
        // A writable array, since mkdtemp replaces the X characters in place; each test thus gets
        // a folder of its own.
        char pattern[] = "/tmp/quon-menus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        DiagramFixture::TearDown();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The samples of the window's cavity, written by the sampler itself.
    std::string expectedPlotData()
    {
        const std::string reference = dir + "/reference";
        // Needs a window that already has samples, so call `buildCavity()` and `refresh()` first.
        // The file is removed again after reading, leaving only what the menu command wrote.
        MainWindowTestAccess::BeamPropagation(*window)->writedata(reference);
        const std::string text = slurp(reference);
        std::remove(reference.c_str());
        return text;
    }

    // Picks the save command and answers its file dialog with OK and `chosen`. wxTEST_DIALOG fails
    // if that dialog does not appear or if another one follows unanswered, so each call also
    // checks that no message box came up.
    void saveAs(const wxString& chosen)
    {
        wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, 511)),
                      wxExpectModal<wxFileDialog>(chosen));
    }

    std::string dir;
};

TEST_F(Menus, SavePlotDataWritesTheChosenFileExactly)
{
    buildCavity();
    refresh();
    // With no samples, the comparisons below could pass on empty text alone.
    ASSERT_GT(MainWindowTestAccess::BeamPropagation(*window)->getSamples(), 0);
    const std::string expected = expectedPlotData();
    // Rows end in a tab before the newline, so the exact comparison covers trailing whitespace as
    // well.
    ASSERT_THAT(expected, HasSubstr("\t\n"));

    // The name is used as chosen: no extension added, non-ASCII kept.
    const std::string names[] = {"plot.dat", "beam", "Strahl \xC3\xBC\xC3\x9F.dat"};
    for (const std::string& name : names) {
        saveAs(wxString::FromUTF8(dir + "/" + name));
        EXPECT_EQ(slurp(dir + "/" + name), expected) << name;
    }
    EXPECT_FALSE(exists(dir + "/beam.dat"));

    // Saving again replaces the file without a question.
    std::ofstream(dir + "/plot.dat") << "old contents, longer than anything the sampler writes\n";
    // The temporary stream above is closed at the end of its statement, so the old text is on disk
    // before the save starts.
    saveAs(wxString::FromUTF8(dir + "/plot.dat"));
    EXPECT_EQ(slurp(dir + "/plot.dat"), expected);
}

// A ".csv" name writes comma-separated values to full precision for a
// spreadsheet: a header with units, then every sample as the sampler reads it.
TEST_F(Menus, SavePlotDataAsCsvHasEverySampleToFullPrecision)
{
    buildCavity();
    refresh();
    Propagation& samples = *MainWindowTestAccess::BeamPropagation(*window);
    ASSERT_GT(samples.getSamples(), 0);
    saveAs(wxString::FromUTF8(dir + "/plot.csv"));
    std::istringstream rows(slurp(dir + "/plot.csv"));
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line, "z (mm),w_x (mm),R_x (mm),w_y (mm),R_y (mm)");
    int k = 0;
    for (; std::getline(rows, line); ++k) {
        // Stops before a surplus row would read past the last sample; the count after the loop
        // catches missing rows.
        ASSERT_LT(k, samples.getSamples());
        const unsigned i = static_cast<unsigned>(k);
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream cells(line);
        // Keeps the decimal point a point, whatever global locale is set.
        cells.imbue(std::locale::classic());
        double z = 0, wx = 0;
        cells >> z >> wx;
        // Compared exactly, without a tolerance: the file must carry enough digits for a double to
        // survive the trip through text, and rounding to a few decimals would fail here.
        EXPECT_EQ(z, samples.getSamplez(i)) << k;
        EXPECT_EQ(wx, samples.getSampleReading(i, Q::x)->w) << k;
    }
    EXPECT_EQ(k, samples.getSamples());
}

TEST_F(Menus, CancelledOrEmptySaveWritesNothing)
{
    // A fresh window has no samples: no file, and nothing to report.
    saveAs(wxString::FromUTF8(dir + "/fresh.dat"));
    EXPECT_FALSE(exists(dir + "/fresh.dat"));

    buildCavity();
    refresh();
    // The dialog holds a usable path but returns wxID_CANCEL, so the command has to obey the
    // return code, not the path.
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, 511)),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(dir + "/cancelled.dat"),
                                              wxID_CANCEL));
    EXPECT_FALSE(exists(dir + "/cancelled.dat"));
}

TEST_F(Menus, UnwritablePlotDataFileIsReported)
{
    buildCavity();
    refresh();
    struct Case {
        std::string file;
        const char* reason;
    };
    // Root may write into read-only folders, so the failures come from a
    // folder that does not exist and from a device that is always full.
    const Case cases[] = {
        {dir + "/missing/beam.dat", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    // The first case fails when the file is opened; the second opens normally and fails only once
    // data is written out, so both stages must be checked by the save. The expectations are met in
    // order: file dialog, then message.
    for (const Case& c : cases) {
        // A new string for each case, so a message from the previous one cannot satisfy the
        // checks.
        auto shown = std::make_shared<wxString>();
        wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, 511)),
                      wxExpectModal<wxFileDialog>(wxString::FromUTF8(c.file)),
                      ExpectMessage(shown));
        EXPECT_THAT(shown->utf8_string(), HasSubstr(c.file));
        EXPECT_THAT(shown->utf8_string(), HasSubstr(c.reason));
    }
}

TEST_F(Menus, RefreshPlotsWithoutAxesKeepsTheNotEnoughParametersText)
{
    buildCavity();
    refresh();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(guitest::chooseMenuItem(window, 520));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("-\n")) << "the beam plot is recomputed";
    EXPECT_EQ(MainWindowTestAccess::StabilityDiagram(*window), nullptr);
    EXPECT_THAT(diagramTexts(), ::testing::ElementsAre(
                                    "Not enough parameters.", "Make sure there are at least 2",
                                    "element parameters in your cavity.",
                                    "Then select the desired axes for the plot from the choice below."));
}

TEST_F(Menus, RefreshPlotsWithAxesMakesACurrentMap)
{
    buildCavity();
    refresh();
    ASSERT_TRUE(pickX("d1 -> d"));
    ASSERT_TRUE(pickY("M2 -> ROC"));
    pressGenerate();
    Stability* old = MainWindowTestAccess::StabilityDiagram(*window);
    ASSERT_NE(old, nullptr);
    *path().getElement(1)->getParameter(0) = 50;
    // The parameter above is written directly, past the window's controls, whereas `SetValue` on a
    // text control sends a text event as typing would.
    window->WavelengthText->SetValue("1");
    ASSERT_TRUE(diagramShows("The stability diagram may be outdated since parameters have changed."));

    ASSERT_TRUE(guitest::chooseMenuItem(window, 520));
    ASSERT_TRUE(waitForMap());
    Stability* map = MainWindowTestAccess::StabilityDiagram(*window);
    ASSERT_NE(map, nullptr);
    // The sweep starts 5 mm below the current value: 50 - 5 = 45. A map left from d = 100 would
    // start at 95, so this proves the new value was used.
    EXPECT_EQ(map->getXValue(0), 45);
    EXPECT_TRUE(diagramShows("45 mm"));
    EXPECT_FALSE(diagramShows("The stability diagram may be outdated since parameters have changed."));
    EXPECT_FALSE(MainWindowTestAccess::stabilityDiagramOutdated(*window));
}

// Elements come in path order, each with its parameters indented below it; the flat mirror has
// none. Counted from zero, `d1` is element 1, the one the tests change.
TEST_F(Menus, WriteBPathListsThePath)
{
    buildCavity();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(guitest::chooseMenuItem(window, 540));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Beam Path Data: Configuration Linear.\n"
              " Elements:\n"
              "  Flat End Mirror \"M1\"\n"
              "  Propagation \"d1\"\n"
              "   d: 100\n"
              "  Curved End Mirror \"M2\"\n"
              "   ROC: 200\n");
}

TEST_F(Menus, AboutBoxClosesWithOkAndWithItsCloseBox)
{
    for (ExpectAbout::Close close : {ExpectAbout::okButton, ExpectAbout::closeBox}) {
        auto seen = std::make_shared<wxWeakRef<wxWindow>>();
        wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, 532)),
                      ExpectAbout(close, seen));
        // Polled instead of checked at once, because wxWidgets may put off deleting a dialog until
        // the event loop is idle.
        EXPECT_TRUE(guitest::waitFor([&] { return !*seen; })) << "the box is destroyed";
        EXPECT_TRUE(window->IsShown());
    }
}

}  // namespace
