// The recovery copy: each window keeps its own while there are unsaved
// changes, a later start offers one whose window no longer runs, a normal
// end removes it. The suites run with QUON_DATA_DIR pointing into a folder
// of their own (harness.cpp).
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "gui/app/RecoveryCopy.h"
#include "gui/app/SetupDocument.h"
#include "lib/design/setupfile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <string>

namespace {

using Access = MainWindowTestAccess;
const wxString programTitle = "Quon - Gaussian Beam Propagation Calculator";

::Setup readCopy(const wxString& file)
{
    const SetupFile::ReadResult copy = SetupFile::read(std::string(file.fn_str()));
    EXPECT_TRUE(copy) << copy.message;
    return copy.setup.value_or(::Setup());
}

class Recovery : public DiagramFixture {
protected:
    void SetUp() override
    {
        clearFolder();
        DiagramFixture::SetUp();
    }
    void TearDown() override
    {
        DiagramFixture::TearDown();
        clearFolder();
    }

    RecoveryCopy& copy() { return Access::recovery(*window); }

    // The window goes without being closed, as in a crash (the system then
    // drops its lock), and the program starts again with a new window.
    void crashAndRestart()
    {
        guitest::destroyAndWait(window);
        DiagramFixture::SetUp();
    }

    // A cavity shown in the window: unsaved changes of a new design.
    void edited()
    {
        buildCavity();
        refresh();
        ASSERT_TRUE(Access::document(*window).modified());
    }

    TempFolder folder{"quon-recovery"};

    static void clearFolder()
    {
        wxArrayString files;
        wxDir::GetAllFiles(RecoveryCopy::folder(), &files, "recovery*", wxDIR_FILES);
        for (const wxString& f : files)
            wxRemoveFile(f);
    }
};

}  // namespace

TEST_F(Recovery, AnAddedElementIsInTheCopyAndTheNextStartRestoresIt)
{
    ASSERT_FALSE(copy().exists());
    ASSERT_TRUE(RecoveryCopy::folder().StartsWith(wxFileName::GetTempDir()))
        << "tests must never touch the user's data folder";
    listtest::addElement(*window, MatrixGenerator::flatEndMirror, listtest::atEnd);
    listtest::addElement(*window, MatrixGenerator::propagation, listtest::atEnd);
    ASSERT_TRUE(copy().exists()) << "written after an added element";
    const ::Setup crashed = Access::snapshot(*window);
    EXPECT_TRUE(readCopy(copy().file()) == crashed);
    EXPECT_TRUE(RecoveryCopy::left().empty()) << "a running window's copy is not left";

    crashAndRestart();
    EXPECT_EQ(path().getElements(), 0) << "a new window never restores by itself";
    ASSERT_EQ(RecoveryCopy::left().size(), 1u);
    wxTEST_DIALOG(window->start(wxString()),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"));
    EXPECT_TRUE(Access::snapshot(*window) == crashed);
    // Restored changes are unsaved changes, and the title marks them.
    EXPECT_EQ(window->GetTitle(), "*Untitled - " + programTitle);
    // The restored design is the new window's copy now; the old one is gone.
    EXPECT_TRUE(RecoveryCopy::left().empty());
    ASSERT_TRUE(copy().exists());
    EXPECT_TRUE(readCopy(copy().file()) == crashed);

    // A normal end, with the changes dropped, leaves no copy behind.
    const wxString own = copy().file();
    wxTEST_DIALOG(window->Close(), wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes?"));
    guitest::processPending();
    EXPECT_FALSE(wxFileExists(own));
    EXPECT_TRUE(RecoveryCopy::left().empty());
}

TEST_F(Recovery, ADeclinedOfferRemovesTheCopy)
{
    edited();
    ASSERT_TRUE(copy().write(Access::snapshot(*window), wxString()));
    const wxString crashed = copy().file();
    crashAndRestart();
    wxTEST_DIALOG(window->start(wxString()),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Restore?"));
    EXPECT_FALSE(wxFileExists(crashed));
    EXPECT_TRUE(RecoveryCopy::left().empty());
    EXPECT_EQ(path().getElements(), 0);
}

// A crash seconds after an edit finds the edit in the copy, and the restored
// design is the unsaved state of the file it was opened from.
TEST_F(Recovery, TheCopyFollowsAnEditWithinSecondsAndRemembersItsFile)
{
    edited();
    const wxString saved = folder.file("cavity.quon");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(saved));
    window->WavelengthText->SetValue("0.8");
    ASSERT_EQ(window->GetTitle(), "*cavity.quon - " + programTitle);
    const ::Setup edit = Access::snapshot(*window);
    EXPECT_TRUE(guitest::waitFor([&] { return copy().exists() && readCopy(copy().file()) == edit; }, 8000))
        << "the copy is not written within seconds of the edit (it is due after 2 s)";
    EXPECT_EQ(RecoveryCopy::belongsTo(copy().file()), saved);

    crashAndRestart();
    wxTEST_DIALOG(window->start(wxString()),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"));
    EXPECT_TRUE(Access::snapshot(*window) == edit);
    EXPECT_EQ(Access::document(*window).fileName(), saved);
    EXPECT_EQ(window->GetTitle(), "*cavity.quon - " + programTitle);
    EXPECT_EQ(window->WavelengthText->GetValue(), "0.8");
}

// A copy restored is unsaved changes even when it holds what its file holds
// (it was written before a save): the title says so and it is kept as this
// window's copy until the user decides.
TEST_F(Recovery, ARestoredCopyEqualToItsFileIsStillUnsaved)
{
    edited();
    const wxString saved = folder.file("cavity.quon");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(saved));
    const ::Setup design = Access::snapshot(*window);
    ASSERT_TRUE(copy().write(design, saved));

    crashAndRestart();
    wxTEST_DIALOG(window->start(wxString()),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"));
    EXPECT_TRUE(Access::snapshot(*window) == design);
    EXPECT_EQ(window->GetTitle(), "*cavity.quon - " + programTitle);
    ASSERT_TRUE(copy().exists());
    EXPECT_TRUE(readCopy(copy().file()) == design);
}

// "quon FILE" after a crash (a double-click on a file): the restored design
// is not replaced by the file without a question.
TEST_F(Recovery, AFileToOpenAsksBeforeReplacingARestoredDesign)
{
    edited();
    const ::Setup crashed = Access::snapshot(*window);
    ASSERT_TRUE(copy().write(crashed, wxString()));
    const wxString other = folder.file("other.quon");
    ASSERT_TRUE(SetupFile::save(::Setup(), std::string(other.fn_str())));
    crashAndRestart();
    wxTEST_DIALOG(window->start(other), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save changes?"));
    EXPECT_TRUE(Access::snapshot(*window) == crashed);
    EXPECT_TRUE(Access::document(*window).fileName().empty());

    // Without a copy the file opens at once.
    guitest::destroyAndWait(window);
    clearFolder();
    DiagramFixture::SetUp();
    window->start(other);
    EXPECT_EQ(Access::document(*window).fileName(), other);
}

// A second program running beside the first neither offers nor removes the
// first one's copy.
TEST_F(Recovery, ASecondWindowLeavesARunningWindowsCopyAlone)
{
    edited();
    ASSERT_TRUE(guitest::waitFor([&] { return copy().exists(); }, 8000));
    MainWindow* second = new MainWindow(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    ASSERT_TRUE(guitest::showAndWait(second));
    second->start(wxString());  // an offer would be an unexpected dialog
    EXPECT_EQ(Access::Path(*second)->getElements(), 0);
    guitest::destroyAndWait(second);
    EXPECT_TRUE(copy().exists());
    EXPECT_TRUE(readCopy(copy().file()) == Access::snapshot(*window));
}

// The end of the session closes the window without a chance to ask: the
// unsaved changes stay in the copy for the next start.
TEST_F(Recovery, ACloseThatCannotBeVetoedKeepsTheChanges)
{
    edited();
    const ::Setup unsaved = Access::snapshot(*window);
    window->Close(true);
    ASSERT_TRUE(guitest::waitFor([&] { return !window; }));
    ASSERT_EQ(RecoveryCopy::left().size(), 1u);
    EXPECT_TRUE(readCopy(RecoveryCopy::left()[0]) == unsaved);

    DiagramFixture::SetUp();
    wxTEST_DIALOG(window->start(wxString()),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"));
    EXPECT_TRUE(Access::snapshot(*window) == unsaved);
}
