// Setup files in the window: saving and opening give back the design as it
// was, the title names the file and marks unsaved changes, a command that
// would drop changes asks first, a file that cannot be read changes nothing,
// and recent files are offered again.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"

#include "gui/app/MainWindow.h"
#include "gui/app/SetupDocument.h"
#include "lib/design/setupfile.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using Access = MainWindowTestAccess;
const wxString programTitle = "Quon - Gaussian Beam Propagation Calculator";

std::string readText(const wxString& file)
{
    std::ifstream in(std::string(file.fn_str()), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class SetupFiles : public DiagramFixture {
protected:
    wxString file(const wxString& name) const { return folder.file(name); }

    // A folded linear cavity at 1.064 um with a diagram's axes chosen.
    void design()
    {
        buildCavity();
        window->WavelengthText->SetValue("1.064");
        refresh();
        window->StabilityXRange->SetValue(20);
        ASSERT_TRUE(pickX("d1 -> d"));
        ASSERT_TRUE(pickY("M2 -> ROC"));
    }

    TempFolder folder{"quon-setupfiles"};
};

}  // namespace

TEST_F(SetupFiles, SavingAndOpeningGiveBackTheDesignAndTheTitleFollows)
{
    design();
    const ::Setup before = Access::snapshot(*window);
    // No file yet, but changes closing would ask about.
    EXPECT_EQ(window->GetTitle(), "*Untitled - " + programTitle);

    const wxString saved = file("folded.quon");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(saved));
    EXPECT_EQ(window->GetTitle(), "folded.quon - " + programTitle);
    const std::string text = readText(saved);
    EXPECT_EQ(text, SetupFile::write(before));

    // A change marks the title; New asks, and "Don't Save" drops it.
    window->WavelengthText->SetValue("0.8");
    EXPECT_EQ(window->GetTitle(), "*folded.quon - " + programTitle);
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId)),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes?"));
    EXPECT_EQ(window->GetTitle(), programTitle);
    EXPECT_EQ(path().getElements(), 0);
    EXPECT_EQ(window->elementList->GetCount(), 0u);

    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::openSetupId)),
                  wxExpectModal<wxFileDialog>(saved));
    EXPECT_EQ(window->GetTitle(), "folded.quon - " + programTitle);
    EXPECT_TRUE(Access::snapshot(*window) == before) << "the design as it was saved";
    EXPECT_EQ(window->WavelengthText->GetValue(), "1.064");
    EXPECT_EQ(window->StabilityXChoice->GetStringSelection(), "d1 -> d");
    EXPECT_EQ(window->StabilityYChoice->GetStringSelection(), "M2 -> ROC");
    EXPECT_EQ(window->StabilityXRange->GetValue(), 20);

    // Saved again under its name: the same text.
    ASSERT_TRUE(guitest::chooseMenuItem(window, 512));
    EXPECT_EQ(readText(saved), text);
    ASSERT_GE(Access::recentFiles(*window).GetCount(), 1u);
    EXPECT_EQ(Access::recentFiles(*window).GetHistoryFile(0), saved);
}

// A sweep width is a real number in the parameter's unit: a file's 0.3 rad
// is opened as 0.3, sweeps 0.3 rad and is saved as 0.3, with a point under
// any locale.
TEST_F(SetupFiles, ADecimalWidthComesBackExactlyAndItsLabelNamesTheUnit)
{
    listtest::CommaLocale comma;  // when the system has one
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "d1", {{"d", 50}});
    add(MatrixGenerator::curvedMirror, "M3", {{"f", 100}, {"thetax", 0.25}});
    add(MatrixGenerator::propagation, "d2", {{"d", 50}});
    add(MatrixGenerator::flatEndMirror, "M2");
    refresh();
    ASSERT_TRUE(pickX("M3 -> thetax"));
    ASSERT_TRUE(pickY("d1 -> d"));
    EXPECT_EQ(window->label_13->GetLabel(), "x Range (rad):");
    EXPECT_EQ(window->label_14->GetLabel(), "y Range (mm):");
    window->StabilityXRange->textField()->SetValue("0.3");  // typed
    EXPECT_EQ(window->StabilityXRange->GetValue(), 0.3);

    const wxString saved = file("tilted.quon");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(saved));
    const std::string text = readText(saved);
    EXPECT_NE(text.find("\"width\": 0.3\n"), std::string::npos) << text;

    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId));  // saved: no question
    EXPECT_EQ(window->label_13->GetLabel(), "x Range:");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::openSetupId)),
                  wxExpectModal<wxFileDialog>(saved));
    EXPECT_EQ(window->StabilityXRange->GetValue(), 0.3);
    EXPECT_EQ(window->StabilityXRange->textField()->GetValue(), "0.3");
    EXPECT_EQ(window->label_13->GetLabel(), "x Range (rad):");

    // thetax = 0.25 rad swept over 0.3 rad: from 0.1 to 0.4 rad.
    pressGenerate();
    EXPECT_TRUE(diagramShows("0.1 rad"));
    EXPECT_TRUE(diagramShows("0.4 rad"));

    ASSERT_TRUE(guitest::chooseMenuItem(window, 512));  // Save
    EXPECT_EQ(readText(saved), text) << "the design was not changed by opening it";
}

TEST_F(SetupFiles, CancellingTheQuestionKeepsEverything)
{
    design();
    const ::Setup before = Access::snapshot(*window);
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId)),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save changes?"));
    EXPECT_TRUE(Access::snapshot(*window) == before);
    EXPECT_EQ(path().getElements(), 3);

    // Closing asks too, and Cancel keeps the window.
    wxTEST_DIALOG(window->Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save changes?"));
    guitest::processPending();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsShown());

    // "Don't Save" lets the window go without a question left behind.
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId)),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes?"));
}

// A name typed without extension gets ".quon" after the dialog's own
// question, which checked the bare name: replacing the file of the final
// name is asked again, declining goes back to the dialog, agreeing replaces it.
TEST_F(SetupFiles, SaveAsAsksBeforeReplacingTheFileTheExtensionLeadsTo)
{
    design();
    {
        std::ofstream(std::string(file("cavity.quon").fn_str())) << "older work\n";
    }
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(file("cavity")),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Replace cavity.quon?"),
                  wxExpectModal<wxFileDialog>(file("second")));
    EXPECT_EQ(readText(file("cavity.quon")), "older work\n");
    EXPECT_EQ(window->GetTitle(), "second.quon - " + programTitle);
    EXPECT_EQ(readText(file("second.quon")), SetupFile::write(Access::snapshot(*window)));

    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(file("cavity")),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe("Replace cavity.quon?"));
    EXPECT_EQ(readText(file("cavity.quon")), SetupFile::write(Access::snapshot(*window)));
    EXPECT_EQ(window->GetTitle(), "cavity.quon - " + programTitle);

    // Declined, then the dialog cancelled: nothing is saved.
    window->WavelengthText->SetValue("0.8");
    const std::string saved = readText(file("cavity.quon"));
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(file("second")),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Replace second.quon?"),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(readText(file("cavity.quon")), saved);
    EXPECT_EQ(window->GetTitle(), "*cavity.quon - " + programTitle);
}

// A Value still open in the cell editor is part of the design that Save
// writes, that closing and New ask about, and that an export shows.
TEST_F(SetupFiles, AValueStillInTheCellEditorIsSavedAndAskedAbout)
{
    design();
    const wxString saved = file("typing.quon");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(saved));
    auto typeWithoutLeaving = [&](const wxString& value) {
        selectElement(1);  // d1, its "d" in the first row
        wxGrid* grid = window->elementDataTable;
        grid->SetGridCursor(0, 1);
        grid->EnableCellEditControl(true);
        ASSERT_TRUE(grid->IsCellEditControlShown());
        wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
        wxTextCtrl* entry = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        ASSERT_NE(entry, nullptr);
        entry->SetValue(value);
    };
    auto dOf = [](const ::Setup& s) { return s.elements.at(1).parameters.at(0).value; };

    typeWithoutLeaving("123");
    ASSERT_TRUE(guitest::chooseMenuItem(window, 512));  // Save Setup
    const SetupFile::ReadResult read = SetupFile::read(std::string(saved.fn_str()));
    ASSERT_TRUE(read) << read.message;
    EXPECT_EQ(dOf(*read.setup), 123.0);
    EXPECT_EQ(window->GetTitle(), "typing.quon - " + programTitle);

    typeWithoutLeaving("77");
    wxTEST_DIALOG(window->Close(), wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save changes?"));
    guitest::processPending();
    ASSERT_TRUE(window);
    EXPECT_EQ(dOf(Access::snapshot(*window)), 77.0);

    typeWithoutLeaving("55");
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::newSetupId)),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save changes?"));
    EXPECT_EQ(dOf(Access::snapshot(*window)), 55.0);
}

TEST_F(SetupFiles, AFileThatCannotBeReadIsReportedAndChangesNothing)
{
    design();
    // Saved first, so that opening asks nothing.
    wxTEST_DIALOG(ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::saveSetupAsId)),
                  wxExpectModal<wxFileDialog>(file("good.quon")));
    const ::Setup before = Access::snapshot(*window);
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"notjson.quon", "{ \"quon_setup\": 1, "},
        {"unknownkind.quon",
         "{ \"quon_setup\": 1, \"configuration\": \"linear\", \"wavelength_um\": 1,"
         " \"elements\": [ { \"kind\": \"Mirror Ball\", \"parameters\": {} } ] }"},
        {"missing.quon", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) {
            std::ofstream out(std::string(file(c.name).fn_str()));
            out << c.content;
        }
        wxTEST_DIALOG(EXPECT_FALSE(window->openFile(file(c.name))),
                      wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the reader's message"));
        EXPECT_TRUE(Access::snapshot(*window) == before);
        EXPECT_EQ(window->GetTitle(), "good.quon - " + programTitle);
    }
}

TEST_F(SetupFiles, ExamplesOpenAsNewDesignsAndADroppedFileOpens)
{
    // Every shipped example is offered and opens as an unnamed design, so
    // that saving it never overwrites the shipped file.
    wxMenu* fileMenu = window->GetMenuBar()->GetMenu(0);
    wxMenuItem* examples = nullptr;
    for (wxMenuItem* item : fileMenu->GetMenuItems())
        if (item->GetItemLabelText() == "Open Example")
            examples = item;
    ASSERT_NE(examples, nullptr);
    ASSERT_TRUE(examples->IsSubMenu());
    const wxMenuItemList& offered = examples->GetSubMenu()->GetMenuItems();
    EXPECT_GE(offered.GetCount(), 5u);
    for (const wxMenuItem* item : offered) {
        SCOPED_TRACE(std::string(item->GetItemLabelText().utf8_str()));
        ASSERT_TRUE(guitest::chooseMenuItem(window, item->GetId()));
        EXPECT_GT(path().getElements(), 0);
        EXPECT_EQ(window->GetTitle(), programTitle);
        EXPECT_TRUE(Access::documentFile(*window).empty());
    }

    // A dropped setup file opens with its name.
    const wxString dropped = file("dropped.quon");
    ASSERT_TRUE(SetupFile::save(Access::snapshot(*window), std::string(dropped.fn_str())));
    // The event owns its list of names and deletes it.
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{dropped});
    window->GetEventHandler()->ProcessEvent(drop);
    EXPECT_EQ(window->GetTitle(), "dropped.quon - " + programTitle);
}
