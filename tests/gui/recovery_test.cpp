// The recovery copy: kept while there are unsaved changes, offered at the
// next start when it is left behind, removed by a normal end. The suites run
// with QUON_DATA_DIR pointing into a folder of their own (harness.cpp).
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/MainWindow.h"
#include "gui/RecoveryCopy.h"
#include "lib/setupfile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <string>

namespace {

using Access = MainWindowTestAccess;

class Recovery : public DiagramFixture {
protected:
    void SetUp() override
    {
        RecoveryCopy::remove();
        DiagramFixture::SetUp();
    }
    void TearDown() override
    {
        DiagramFixture::TearDown();
        RecoveryCopy::remove();
    }
};

}  // namespace

TEST_F(Recovery, AnAddedElementIsInTheCopyAndTheNextStartRestoresIt)
{
    ASSERT_FALSE(RecoveryCopy::exists());
    ASSERT_TRUE(RecoveryCopy::folder().StartsWith(wxFileName::GetTempDir()))
        << "tests must never touch the user's data folder";
    listtest::addElement(*window, MatrixGenerator::flatEndMirror, listtest::atEnd);
    listtest::addElement(*window, MatrixGenerator::propagation, listtest::atEnd);
    ASSERT_TRUE(RecoveryCopy::exists()) << "written after an added element";
    const ::Setup crashed = Access::snapshot(*window);
    const SetupFile::ReadResult copy = SetupFile::read(std::string(RecoveryCopy::file().fn_str()));
    ASSERT_TRUE(copy) << copy.message;
    EXPECT_TRUE(*copy.setup == crashed);

    // The program ends without closing its window, as a crash would; the
    // next start offers the copy.
    guitest::destroyAndWait(window);
    DiagramFixture::SetUp();
    EXPECT_EQ(path().getElements(), 0) << "a new window never restores by itself";
    wxTEST_DIALOG(RecoveryCopy::offer(*window),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Restore?"));
    EXPECT_TRUE(Access::snapshot(*window) == crashed);
    EXPECT_EQ(window->GetTitle(), "Quon - Gaussian Beam Propagation Calculator");

    // A normal end, with the changes dropped, leaves no copy behind.
    wxTEST_DIALOG(window->Close(), wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes?"));
    guitest::processPending();
    EXPECT_FALSE(RecoveryCopy::exists());
}

TEST_F(Recovery, ADeclinedOfferRemovesTheCopy)
{
    buildCavity();
    ASSERT_TRUE(RecoveryCopy::write(Access::snapshot(*window)));
    guitest::destroyAndWait(window);
    DiagramFixture::SetUp();
    wxTEST_DIALOG(RecoveryCopy::offer(*window),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Restore?"));
    EXPECT_FALSE(RecoveryCopy::exists());
    EXPECT_EQ(path().getElements(), 0);
}
