// The main window as the program starts it: its controls, menus, layout and
// the way events reach its handlers.
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowfixture.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"

#include <wx/grid.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::map<std::string, int>;

// Copies the UTF-8 bytes into a string of its own, because the buffer that utf8_str returns may be
// a temporary that ends with this statement.
std::string text(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

// A test of the event wiring must see only what the toolkit dispatched, not
// what the handlers do with it.
class MainWindowEvents : public MainWindowFixture {
protected:
    // The base set-up has to run first, since it supplies the window that the next lines
    // configure. A null window is a fatal failure here, and GoogleTest then skips the test body.
    // With forwarding off a command is counted without taking effect, so Exit, for example, leaves
    // the window open and one window can serve a whole loop of commands. The counters are cleared
    // last, so that a test starts from zero.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(window);
        window->forwardToBase = false;
        window->resetCalls();
    }
};

}  // namespace

// Looks at the window as the fixture hands it over, before anything acts on it. Comparing the
// recorded calls with an empty map catches an unexpected handler without having to name it.
TEST_F(MainWindowFixture, StartsAtItsSizeAndTitleWithoutRunningAHandler)
{
    CountingMainWindow& w = *window;
    EXPECT_EQ(text(w.GetTitle()), "Quon - Gaussian Beam Propagation Calculator");
    EXPECT_EQ(w.GetSize(), wxSize(1030, 940));
    EXPECT_EQ(w.GetMinSize(), wxSize(1000, 600));
    EXPECT_TRUE(w.HasFlag(wxDEFAULT_FRAME_STYLE));
    EXPECT_EQ(w.handlerCalls(), Calls()) << "building and showing the window ran handlers";

    EXPECT_TRUE(w.AddButton->IsEnabled());
    // Remove, Up and Down act on a selected element, and the empty list has none, so they start
    // disabled while Add is already usable.
    EXPECT_FALSE(w.RemoveButton->IsEnabled());
    EXPECT_FALSE(w.UpButton->IsEnabled());
    EXPECT_FALSE(w.DownButton->IsEnabled());
    EXPECT_TRUE(w.generateStabilityButton->IsEnabled());
    EXPECT_TRUE(w.StabilityXChoice->IsEnabled());
    EXPECT_TRUE(w.StabilityYChoice->IsEnabled());
    EXPECT_TRUE(w.StabilityXRange->IsEnabled());
    EXPECT_TRUE(w.StabilityYRange->IsEnabled());

    EXPECT_EQ(w.ConfigurationChoice->GetSelection(), 0);
    EXPECT_EQ(text(w.ConfigurationChoice->GetStringSelection()), "Linear");
    EXPECT_EQ(w.elementList->GetCount(), 0u);
    EXPECT_EQ(w.StabilityXChoice->GetCount(), 0u);
    EXPECT_EQ(w.StabilityYChoice->GetCount(), 0u);
    for (SweepWidthCtrl* range : {w.StabilityXRange, w.StabilityYRange}) {
        // The value is the number 10.0, but its text must read "10", not the "10.000000" that a
        // "%f" format would give.
        EXPECT_EQ(range->GetValue(), 10.0);
        EXPECT_EQ(text(range->textField()->GetValue()), "10");
    }

    EXPECT_EQ(w.elementDataTable->GetNumberRows(), 0);
    EXPECT_EQ(w.elementDataTable->GetNumberCols(), 3);
    EXPECT_EQ(w.elementDataTable->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(text(w.elementDataTable->GetColLabelValue(0)), "Name");
    EXPECT_EQ(text(w.elementDataTable->GetColLabelValue(1)), "Value");
    EXPECT_EQ(text(w.elementDataTable->GetColLabelValue(2)), "Unit");
    EXPECT_FALSE(w.elementDataTable->IsReadOnly(0, 1));

    struct Field {
        const char* name;
        wxTextCtrl* field;
        const char* value;
        bool editable;
    };
    // The wavelength text counts in micrometres, so the "1" here is the value that the model test
    // below finds as 0.001. The eight matrix fields show results and therefore cannot be typed
    // into.
    const std::vector<Field> fields = {
        {"WavelengthText", w.WavelengthText, "1", true},
        {"InnitialWXText", w.InnitialWXText, "", false},
        {"InnitialWYText", w.InnitialWYText, "", true},
        {"InnitialRXText", w.InnitialRXText, "", false},
        {"InnitialRYText", w.InnitialRYText, "", true},
        {"textSystemMatrixAX", w.textSystemMatrixAX, "", false},
        {"textSystemMatrixBX", w.textSystemMatrixBX, "", false},
        {"textSystemMatrixCX", w.textSystemMatrixCX, "", false},
        {"textSystemMatrixDX", w.textSystemMatrixDX, "", false},
        {"textSystemMatrixAY", w.textSystemMatrixAY, "", false},
        {"textSystemMatrixBY", w.textSystemMatrixBY, "", false},
        {"textSystemMatrixCY", w.textSystemMatrixCY, "", false},
        {"textSystemMatrixDY", w.textSystemMatrixDY, "", false},
    };
    for (const Field& f : fields) {
        // The checks of a loop share their source lines, so the trace is what tells which field a
        // failure belongs to.
        SCOPED_TRACE(f.name);
        EXPECT_EQ(text(f.field->GetValue()), f.value);
        EXPECT_EQ(f.field->IsEditable(), f.editable);
    }
}

// Built but not yet shown or painted: nothing may have been computed.
TEST(MainWindowModel, StartsWithAnEmptyLinearCavityAtOneMicrometre)
{
    Q::setDefaultLambda(0.5);  // a stray default counts for nothing
    // A frame is destroyed through the toolkit and not with delete, so the bare pointer is handed
    // to destroyAndWait at the end of the test.
    CountingMainWindow* fresh = new CountingMainWindow();
    using Access = MainWindowTestAccess;
    MainWindow& w = *fresh;

    // The model counts in millimetres: one micrometre is 0.001, and the 0.5 planted above must not
    // show up here.
    EXPECT_EQ(Access::wavelength(w), 0.001);
    EXPECT_EQ(Q::getDefaultLambda(), 0.5) << "the window leaves the default alone";
    // This default is set through a static call and would outlive the test, so it goes back to 0
    // before later tests can see the planted 0.5.
    Q::setDefaultLambda(0.0);
    ASSERT_NE(Access::Path(w), nullptr);
    EXPECT_EQ(Access::Path(w)->getElements(), 0);
    EXPECT_EQ(Access::Path(w)->getConfiguration(), BeamPath::cavity);
    ASSERT_NE(Access::BeamPropagation(w), nullptr);
    // Compares addresses, not contents: the propagation must work on the window's own path, or an
    // edit of the path would not reach the computed beam.
    EXPECT_EQ(Access::BeamPropagation(w)->getBeamPath(), Access::Path(w));
    EXPECT_EQ(Access::CurrentMatrix(w), nullptr);
    // Nothing has been computed or painted yet, so the diagram and both bitmaps are null. Code
    // that uses these pointers has to expect that before the first drawing.
    EXPECT_EQ(Access::StabilityDiagram(w), nullptr);
    EXPECT_EQ(Access::BeamPlotBitmap(w), nullptr);
    EXPECT_EQ(Access::StabilityDiagramBitmap(w), nullptr);
    EXPECT_FALSE(Access::writingElement(w));
    EXPECT_FALSE(Access::stablePath(w));
    EXPECT_FALSE(Access::degeneratePath(w));
    EXPECT_FALSE(Access::populatingStability(w));
    EXPECT_FALSE(Access::stabilityDiagramOutdated(w));
    EXPECT_TRUE(Access::stabilityAxesX(w).empty());
    EXPECT_TRUE(Access::stabilityAxesY(w).empty());
    // The pair -1, -1 stands for no axis chosen, which is the one possible state while both axis
    // lists are empty.
    EXPECT_EQ(Access::stabilityXChoice(w), MainWindow::stabilityAxis(-1, -1));
    EXPECT_EQ(Access::stabilityYChoice(w), MainWindow::stabilityAxis(-1, -1));
    EXPECT_EQ(fresh->handlerCalls(), Calls());

    // The toolkit may delete a frame with a delay. Waiting for it keeps this window from living on
    // into the next test.
    guitest::destroyAndWait(fresh);
}

// Ties each listed control to its parent, identifier and label. The event table reaches handlers
// through the fixed identifiers, so a number changed in the window without a matching change there
// can cut a control off from its handler.
TEST_F(MainWindowFixture, ControlsHaveTheirParentsIdentifiersAndTexts)
{
    CountingMainWindow& w = *window;
    const int any = wxID_ANY;
    struct Control {
        const char* name;
        wxWindow* control;
        wxWindow* parent;
        int id;  // any: the toolkit assigns one
        const char* label;
    };
    const std::vector<Control> controls = {
        {"label_3", w.label_3, &w, any, "Beam Propagation Plot"},
        {"beamPlotPanel", w.beamPlotPanel, &w, any, ""},
        {"label_4", w.label_4, &w, any, "Optical Element List"},
        {"elementList", w.elementList, &w, 3, ""},
        {"AddButton", w.AddButton, &w, 1, "Add Element"},
        {"RemoveButton", w.RemoveButton, &w, 2, "Remove Element"},
        {"UpButton", w.UpButton, &w, 31, "Up"},
        {"DownButton", w.DownButton, &w, 32, "Down"},
        {"label_5", w.label_5, &w, any, "Optical Element Properties"},
        {"elementDataTable", w.elementDataTable, &w, 4, ""},
        {"label_11", w.label_11, &w, any, "Cavity Properties"},
        {"ConfigurationChoice", w.ConfigurationChoice, w.panel_2, any, "Configuration"},
        {"panel_2", w.panel_2, &w, any, ""},
        {"label_8", w.label_8, &w, any, "Wavelength (micron):"},
        {"WavelengthText", w.WavelengthText, &w, 30, ""},
        {"label_17", w.label_17, &w, any, "Parameter"},
        {"label_15", w.label_15, &w, any, "Axis x"},
        {"label_16", w.label_16, &w, any, "Axis y"},
        {"label_9", w.label_9, &w, any, "Innitial w (mm):"},
        {"InnitialWXText", w.InnitialWXText, &w, 555, ""},
        {"InnitialWYText", w.InnitialWYText, &w, any, ""},
        {"label_10", w.label_10, &w, any, "Innitial R (mm):"},
        {"InnitialRXText", w.InnitialRXText, &w, 556, ""},
        {"InnitialRYText", w.InnitialRYText, &w, any, ""},
        {"label_2", w.label_2, &w, any, "System Matrix: "},
        {"textSystemMatrixAX", w.textSystemMatrixAX, &w, any, ""},
        {"textSystemMatrixBX", w.textSystemMatrixBX, &w, any, ""},
        {"textSystemMatrixCX", w.textSystemMatrixCX, &w, any, ""},
        {"textSystemMatrixDX", w.textSystemMatrixDX, &w, any, ""},
        {"textSystemMatrixAY", w.textSystemMatrixAY, &w, any, ""},
        {"textSystemMatrixBY", w.textSystemMatrixBY, &w, any, ""},
        {"textSystemMatrixCY", w.textSystemMatrixCY, &w, any, ""},
        {"textSystemMatrixDY", w.textSystemMatrixDY, &w, any, ""},
        {"label_12", w.label_12, &w, any, "Stability Diagram"},
        {"stabilityDiagramPanel", w.stabilityDiagramPanel, &w, 8, ""},
        {"label_6", w.label_6, &w, any, "x Axis Parameter:"},
        {"StabilityXChoice", w.StabilityXChoice, &w, 7, ""},
        {"label_13", w.label_13, &w, any, "x Range:"},
        {"StabilityXRange", w.StabilityXRange, &w, any, ""},
        {"label_7", w.label_7, &w, any, "y Axis Parameter:"},
        {"StabilityYChoice", w.StabilityYChoice, &w, 6, ""},
        {"label_14", w.label_14, &w, any, "y Range:"},
        {"StabilityYRange", w.StabilityYRange, &w, any, ""},
        {"generateStabilityButton", w.generateStabilityButton, &w, 7, "Generate Stability Diagram"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // Fatal, because the checks that follow call methods through this pointer.
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(c.control->GetParent(), c.parent);
        // wxID_ANY is a request for an automatic identifier and not the identifier the control
        // ends up with, so such a row is checked by sign and not for equality.
        if (c.id == any) {
            // Toolkit-assigned identifiers are negative, so none of them can
            // collide with the fixed ones of the event table.
            EXPECT_LT(c.control->GetId(), 0);
        } else {
            EXPECT_EQ(c.control->GetId(), c.id);
        }
        // An empty label in the table means that the label is not checked, not that it has to be
        // empty.
        if (*c.label) {
            EXPECT_EQ(text(c.control->GetLabel()), c.label);
        }
    }

    const wxRadioBox* radio = w.ConfigurationChoice;
    // The strings are read by index below, so a wrong count has to stop the test before an index
    // runs past the end.
    ASSERT_EQ(radio->GetCount(), 3u);
    EXPECT_EQ(text(radio->GetString(0)), "Linear");
    EXPECT_EQ(text(radio->GetString(1)), "Ring");
    EXPECT_EQ(text(radio->GetString(2)), "Open");
    // Rows as the major dimension with the item count as its size: one column.
    EXPECT_TRUE(radio->HasFlag(wxRA_SPECIFY_ROWS));
    // The radio box is the panel's sole child. Its commands have to climb through the panel before
    // they reach the window.
    EXPECT_EQ(w.panel_2->GetChildren().GetCount(), 1u);
}

TEST_F(MainWindowFixture, ControlsHaveTheirStylesAndMinimumSizes)
{
    CountingMainWindow& w = *window;
    EXPECT_TRUE(w.elementList->HasFlag(wxLB_SINGLE));
    EXPECT_TRUE(w.label_5->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_TRUE(w.label_7->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
    EXPECT_TRUE(w.label_14->HasFlag(wxALIGN_RIGHT));
    EXPECT_TRUE(w.elementDataTable->HasFlag(wxWANTS_CHARS));
    // Sunken and double are separate border bits, and both plot panels are expected to carry the
    // two together.
    for (wxPanel* panel : {w.beamPlotPanel, w.stabilityDiagramPanel}) {
        EXPECT_TRUE(panel->HasFlag(wxBORDER_SUNKEN));
        EXPECT_TRUE(panel->HasFlag(wxBORDER_DOUBLE));
    }
    // Without this flag a resize may repaint just the newly uncovered strip, and a plot scaled to
    // the panel would be left half in its old size.
    EXPECT_TRUE(w.beamPlotPanel->HasFlag(wxFULL_REPAINT_ON_RESIZE));

    struct MinSize {
        const char* name;
        wxWindow* control;
        wxSize size;
    };
    const std::vector<MinSize> minSizes = {
        {"panel_2", w.panel_2, wxSize(150, 170)},
        {"label_17", w.label_17, wxSize(90, 20)},
        {"label_15", w.label_15, wxSize(80, 14)},
        {"textSystemMatrixAX", w.textSystemMatrixAX, wxSize(40, 20)},
        {"textSystemMatrixBX", w.textSystemMatrixBX, wxSize(40, 20)},
        {"textSystemMatrixCX", w.textSystemMatrixCX, wxSize(40, 20)},
        {"textSystemMatrixDX", w.textSystemMatrixDX, wxSize(40, 20)},
        {"textSystemMatrixAY", w.textSystemMatrixAY, wxSize(40, 20)},
        {"textSystemMatrixBY", w.textSystemMatrixBY, wxSize(40, 20)},
        {"textSystemMatrixCY", w.textSystemMatrixCY, wxSize(40, 20)},
        {"textSystemMatrixDY", w.textSystemMatrixDY, wxSize(40, 20)},
    };
    // The column header over the row labels and the result fields grow to
    // their texts (a result field must show a whole "%f" number); the others
    // keep their sizes exactly.
    for (const MinSize& m : minSizes) {
        SCOPED_TRACE(m.name);
        // Held as a std::string for the prefix test below: rfind with position 0 can match at the
        // very start and nowhere else, so "textSystemMatrixAX" passes and "label_15" does not. For
        // the names that pass, or equal "label_17", just the width is compared and the listed
        // value is a lower bound: a matrix field 75 pixels wide satisfies the 40 in the table.
        const std::string name = m.name;
        if (name == "label_17" || name.rfind("textSystemMatrix", 0) == 0)
            EXPECT_GE(m.control->GetMinSize().x, m.size.x);
        else
            EXPECT_EQ(m.control->GetMinSize(), m.size);
    }
}

// Walks the real menu bar and the expected table side by side, so an item that is added, dropped
// or moved shows up as a mismatch at its position. Whoever changes a menu has to change the table
// in the same order.
TEST_F(MainWindowFixture, MenuBarHoldsItsMenusWithTheirItemsInOrder)
{
    // An id of 0 stands for a submenu, whose id the toolkit chooses.
    struct Item {
        int id;
        const char* label;
        wxItemKind kind = wxITEM_NORMAL;
        // Null demands that the item has no shortcut; it does not mean that the shortcut goes
        // unchecked.
        const char* accel = nullptr;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;
    };
    const std::vector<Menu> expected = {
        {"File", {{500, "New", wxITEM_NORMAL, "Ctrl+N"},
                  {501, "Open Setup ...", wxITEM_NORMAL, "Ctrl+O"},
                  {0, "Open Recent"},
                  {0, "Open Example"},
                  {510, "Save Plot Image ..."}, {511, "Save Plot Data ..."},
                  {512, "Save Setup ...", wxITEM_NORMAL, "Ctrl+S"},
                  {514, "Save Setup As ...", wxITEM_NORMAL, "Ctrl+Shift+S"},
                  {513, "Exit", wxITEM_NORMAL, "Ctrl+Q"}}},
        {"Edit", {{600, "Undo", wxITEM_NORMAL, "Ctrl+Z"},
                  {601, "Redo", wxITEM_NORMAL, "Ctrl+Y"},
                  {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
                  {602, "Rename Element ..."},
                  {603, "Description ..."},
                  {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
                  {622, "Copy Plot"}, {625, "Copy Stability Diagram"},
                  {520, "Refresh Plots"}, {521, "Preferences ..."}}},
        {"View", {{550, "Show Legend", wxITEM_CHECK}, {551, "Mark Current Values", wxITEM_CHECK},
                  {620, "Show Element Positions", wxITEM_CHECK}, {626, "Axes with Ticks", wxITEM_CHECK},
                  {621, "Beam at Elements ..."},
                  {623, "Misalignment ..."}, {624, "Parameter Plot ..."}}},
        {"Tools", {{630, "Solve ..."}, {631, "Mode Matching ..."}}},
        {"Help", {{530, "Manual ..."}, {531, "What is this ..."}, {532, "About ..."}}},
        {"Debug", {{540, "Write BPath"}}},
    };
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, window->frame_1_menubar);
    // The loop takes its bound from the expected table and uses the same index on the menu bar, so
    // the two counts must agree first.
    ASSERT_EQ(bar->GetMenuCount(), expected.size());
    for (size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].title);
        // GetMenuLabel keeps mnemonic marks, so a title written as "&File" would not match "File"
        // here.
        EXPECT_EQ(text(bar->GetMenuLabel(m)), expected[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        // The loop below runs over the real items while counting through the expected ones. Equal
        // counts keep that second index within its vector.
        ASSERT_EQ(items.GetCount(), expected[m].items.size());
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Item& want = expected[m].items[i++];
            SCOPED_TRACE(want.label);
            if (want.id == 0)
                EXPECT_TRUE(item->IsSubMenu());
            else
                EXPECT_EQ(item->GetId(), want.id);
            // GetItemLabelText strips mnemonics and the shortcut part, so an item created as
            // "New\tCtrl+N" compares as "New". The shortcut gets its own check below.
            EXPECT_EQ(text(item->GetItemLabelText()), want.label);
            EXPECT_EQ(item->GetKind(), want.kind);
            EXPECT_TRUE(item->GetHelp().empty());
            // GetAccel returns a new object that the caller owns, or null when the item has no
            // shortcut. The unique_ptr frees it even when an assertion leaves the function early.
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (want.accel) {
                ASSERT_NE(accel, nullptr);
                EXPECT_EQ(text(accel->ToString()), want.accel);
            } else {
                EXPECT_EQ(accel, nullptr);
            }
        }
    }
}

TEST_F(MainWindowEvents, EveryMenuItemReachesItsOwnHandler)
{
    // Handler names are the keys under which the counting window records its calls. Exit can stand
    // in the middle of the list because forwarding is off: the window stays open for the items
    // after it.
    const std::vector<std::pair<int, const char*>> items = {
        {510, "saveImage"}, {511, "saveData"}, {512, "saveSetup"}, {513, "exitProgram"},
        {520, "refreshPlots"}, {521, "preferences"}, {530, "manual"}, {531, "whatIsThis"},
        {532, "about"}, {540, "writeBpath"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.second);
        // The counts add up over the life of the window, so without this the second item would
        // also see the first one's call.
        window->resetCalls();
        EXPECT_TRUE(guitest::chooseMenuItem(window, item.first));
        // The whole map is compared, so the check fails when the handler runs twice or when
        // another handler runs beside it, and not just when the right one is missing.
        EXPECT_EQ(window->handlerCalls(), (Calls{{item.second, 1}}));
    }
}

// Identifier 7 is shared by an axis choice and the generate button; the
// radio box sits inside panel_2. Each must still reach only its own handler.
TEST_F(MainWindowEvents, ControlCommandsReachTheirHandlers)
{
    CountingMainWindow& w = *window;
    struct Command {
        const char* source;
        wxWindow* control;
        wxEventType type;
        const char* handler;
    };
    // The event type is part of each row because the identifier alone does not decide: 7 with a
    // choice event belongs to the x axis choice, 7 with a button event to the generate button.
    // Both axis choices share one handler on purpose of the table, so they expect the same name.
    const std::vector<Command> commands = {
        {"elementList", w.elementList, wxEVT_LISTBOX, "elementSelected"},
        {"AddButton", w.AddButton, wxEVT_BUTTON, "addElement"},
        {"RemoveButton", w.RemoveButton, wxEVT_BUTTON, "removeElement"},
        {"UpButton", w.UpButton, wxEVT_BUTTON, "elementUp"},
        {"DownButton", w.DownButton, wxEVT_BUTTON, "elementDown"},
        {"ConfigurationChoice", w.ConfigurationChoice, wxEVT_RADIOBOX, "configurationChanged"},
        {"StabilityXChoice", w.StabilityXChoice, wxEVT_CHOICE, "stabilityAxisSelected"},
        {"StabilityYChoice", w.StabilityYChoice, wxEVT_CHOICE, "stabilityAxisSelected"},
        {"generateStabilityButton", w.generateStabilityButton, wxEVT_BUTTON,
         "generateStabilityDiagram"},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.source);
        w.resetCalls();
        // The result tells whether some handler took the event. The map comparison that follows
        // tells which one it was.
        EXPECT_TRUE(guitest::sendCommand(c.control, c.type));
        EXPECT_EQ(w.handlerCalls(), (Calls{{c.handler, 1}}));
    }
}

// Programmatic writes of an input field notify like typing, each running
// exactly one handler. The result fields are the evaluation's output: a text
// change there runs no handler, so nothing written into them can start
// another evaluation.
TEST_F(MainWindowEvents, EveryTextWriteRunsExactlyOneHandler)
{
    // Relies on SetValue raising a text event for a write from code, which ChangeValue would not
    // do. Window code that fills an input field with SetValue therefore runs that field's handler
    // as well.
    CountingMainWindow& w = *window;
    struct Source {
        const char* name;
        wxTextCtrl* field;
        const char* handler;  // null: none
    };
    const std::vector<Source> sources = {
        {"WavelengthText", w.WavelengthText, "checkWavelength"},
        {"InnitialWXText", w.InnitialWXText, "checkInitBeam"},
        {"InnitialWYText", w.InnitialWYText, "checkInitBeam"},
        {"InnitialRXText", w.InnitialRXText, "checkInitBeam"},
        {"InnitialRYText", w.InnitialRYText, "checkInitBeam"},
        {"InnitialM2XText", w.InnitialM2XText, "checkInitBeam"},
        {"InnitialM2YText", w.InnitialM2YText, "checkInitBeam"},
        {"textSystemMatrixAX", w.textSystemMatrixAX, nullptr},
        {"textSystemMatrixBX", w.textSystemMatrixBX, nullptr},
        {"textSystemMatrixCX", w.textSystemMatrixCX, nullptr},
        {"textSystemMatrixDX", w.textSystemMatrixDX, nullptr},
        {"textSystemMatrixAY", w.textSystemMatrixAY, nullptr},
        {"textSystemMatrixBY", w.textSystemMatrixBY, nullptr},
        {"textSystemMatrixCY", w.textSystemMatrixCY, nullptr},
        {"textSystemMatrixDY", w.textSystemMatrixDY, nullptr},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        w.resetCalls();
        s.field->SetValue("1.000000");
        // Builds the expected map for n writes: calls(3) is {"checkWavelength": 3} for the
        // wavelength field, but an empty map for a matrix field whatever n is.
        const auto calls = [&s](int n) { return s.handler ? Calls{{s.handler, n}} : Calls(); };
        EXPECT_EQ(w.handlerCalls(), calls(1)) << "after one write";
        // The counters are not reset in between, so the first write and these two add up to 3.
        // Emptying the field has to notify just as a number does.
        s.field->SetValue("-2.500000");
        s.field->SetValue("");
        EXPECT_EQ(w.handlerCalls(), calls(3)) << "after three writes";
    }
}

// The range controls combine a text part with arrows, so this test uses real pointer and keyboard
// input instead of writing the value. It checks that one typed digit arrives in the main window as
// exactly one call.
TEST_F(MainWindowEvents, TypingIntoARangeControlRunsCheckInitBeam)
{
    CountingMainWindow& w = *window;
    for (SweepWidthCtrl* range : {w.StabilityXRange, w.StabilityYRange}) {
        SCOPED_TRACE(range == w.StabilityXRange ? "StabilityXRange" : "StabilityYRange");
        w.resetCalls();
        wxUIActionSimulator user;
        // Click into the text part (left of the arrows), then type one digit.
        const wxRect box = range->textField()->GetScreenRect();
        // Ten pixels in from the left edge and halfway down lies inside the text part, whose
        // rectangle is taken in screen coordinates because the simulator moves the real pointer.
        user.MouseMove(box.x + 10, box.y + box.height / 2);
        user.MouseClick();
        // A typed character goes to whatever has the focus, so the click must have taken effect
        // before the key is sent.
        guitest::waitFor([&] { return range->textField()->HasFocus(); });
        // Cleared a second time so that calls caused by the click or the focus change do not count
        // towards the key press.
        w.resetCalls();
        user.Char('5');
        EXPECT_TRUE(guitest::waitFor([&] { return w.calls("checkInitBeam") > 0; }));
        // Waiting stops at the first call. Handling the remaining events lets a surplus second
        // call arrive before the exact count is compared.
        guitest::processPending();
        EXPECT_EQ(w.handlerCalls(), (Calls{{"checkInitBeam", 1}}));
    }
}

TEST_F(MainWindowEvents, EditingAPropertyCellRoutesKeystrokesAndTheCommit)
{
    CountingMainWindow& w = *window;
    wxGrid* grid = w.elementDataTable;
    // The row is added straight to the grid, because no element has been added that could fill the
    // table.
    grid->AppendRows(1);
    // The grid reports a change when the committed text differs from the cell's, so the cell
    // starts with a text other than the "2.5" entered below.
    grid->SetCellValue(0, 1, "1.000000");
    grid->SetGridCursor(0, 1);
    // No event processing from here to the commit: a focus change arriving
    // in between (the display decides where focus goes) would end the edit
    // early.
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
    wxTextCtrl* editField = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    // Gives back the reference that GetCellEditor added. The grid keeps its own, so the text
    // control found through the editor remains valid for the edit.
    editor->DecRef();
    ASSERT_NE(editField, nullptr);

    w.resetCalls();
    // This raises a text event inside the grid. If it climbed on to the window, a half-typed cell
    // could be taken for a change of one of the input fields.
    editField->SetValue("2.5");
    EXPECT_EQ(w.handlerCalls(), Calls()) << "a change of the cell editor is the table's until the commit";

    w.resetCalls();
    grid->DisableCellEditControl();  // commits the edit
    EXPECT_EQ(w.handlerCalls(), (Calls{{"elementDataChanged", 1}}));
    guitest::processPending();
    // Compared again once pending events are handled, so that a commit reported a second time with
    // a delay is caught too.
    EXPECT_EQ(w.handlerCalls(), (Calls{{"elementDataChanged", 1}}));
    // With forwarding off no handler rewrites the cell, so the text must stand as it was typed and
    // not as "2.500000".
    EXPECT_EQ(text(grid->GetCellValue(0, 1)), "2.5");
}

TEST_F(MainWindowEvents, LeftClickIntoTheStabilityPanelReachesWindowClicked)
{
    CountingMainWindow& w = *window;
    wxUIActionSimulator user;
    // The centre in screen coordinates is the panel's top left corner plus half its size: a 400 x
    // 300 panel at 100, 50 is clicked at 300, 200.
    const wxPoint stabilityCentre = w.stabilityDiagramPanel->GetScreenRect().GetPosition()
                                    + w.stabilityDiagramPanel->GetSize() / 2;
    user.MouseMove(stabilityCentre);
    user.MouseClick();
    EXPECT_TRUE(guitest::waitFor([&] { return w.calls("windowClicked") > 0; }));
    // Lets a possible second call arrive before the count is compared with exactly one.
    guitest::processPending();
    EXPECT_EQ(w.handlerCalls(), (Calls{{"windowClicked", 1}}));

    // Only the stability panel is connected: a click on the beam plot goes
    // nowhere.
    w.resetCalls();
    const wxPoint plotCentre = w.beamPlotPanel->GetScreenRect().GetPosition()
                               + w.beamPlotPanel->GetSize() / 2;
    user.MouseMove(plotCentre);
    user.MouseClick();
    // The click is there once the panel got its button-up; then nothing may
    // have been called.
    bool released = false;
    // The absence of a call proves something once the click has been delivered, so the button-up
    // is used as the sign of that. Skip passes the event on, which leaves the panel's normal
    // handling, and any route to the window, as it was.
    w.beamPlotPanel->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) {
        released = true;
        e.Skip();
    });
    guitest::waitFor([&] { return released; }, 2000);
    EXPECT_EQ(w.handlerCalls(), Calls());
}

TEST_F(MainWindowFixture, ExitClosesTheWindow)
{
    ASSERT_TRUE(guitest::chooseMenuItem(window, 513));
    // Here the handlers do run, unlike in the event tests. The fixture's pointer turns null once
    // the frame is gone, and since the toolkit may delete a frame with a delay, the test has to
    // wait for that instead of checking at once.
    EXPECT_TRUE(guitest::waitFor([&] { return !window; })) << "Exit left the window open";
}

TEST_F(MainWindowFixture, CloseRequestDestroysTheWindow)
{
    // What the close box does: a close request that nobody vetoes.
    window->Close();
    // Close merely asks; the frame is destroyed later while events are handled, hence the wait.
    EXPECT_TRUE(guitest::waitFor([&] { return !window; }));
}

TEST_F(MainWindowFixture, ShrinkingStopsAtTheMinimumSize)
{
    struct Resize {
        wxSize requested;
        wxSize result;
    };
    // Width and height are limited independently: 999 x 800 becomes 1000 x 800 and 1100 x 599
    // becomes 1100 x 600, the side that is large enough staying as requested. The last row asks
    // for exactly the minimum, which must be granted unchanged.
    const std::vector<Resize> resizes = {
        {wxSize(400, 300), wxSize(1000, 600)},
        {wxSize(999, 800), wxSize(1000, 800)},
        {wxSize(1100, 599), wxSize(1100, 600)},
        {wxSize(1000, 600), wxSize(1000, 600)},
    };
    for (const Resize& r : resizes) {
        SCOPED_TRACE(testing::Message() << r.requested.x << " x " << r.requested.y);
        // The helper has to report success for a request that the minimum size cuts short as well,
        // so the size reached is compared separately.
        EXPECT_TRUE(guitest::resizeAndWait(window, r.requested));
        EXPECT_EQ(window->GetSize(), r.result);
    }
}

// Once every part is above its minimum, growing the window adds height to
// the beam plot and the lower half 1 : 2, and width to the editing and the
// stability column 2 : 3. The element list spans the editing column and the
// stability panel takes all extra height of the lower half.
TEST_F(MainWindowFixture, GrowingSharesTheExtraSpaceByTheLayoutProportions)
{
    CountingMainWindow& w = *window;
    struct Sizes {
        int plotHeight, lowerHeight, editWidth, stabilityWidth;
    };
    // Four widgets stand in for the layout's parts: the element list for the width of the editing
    // column, and the stability panel for both the width of its column and the height of the lower
    // half.
    auto measure = [&]() {
        return Sizes{w.beamPlotPanel->GetSize().y, w.stabilityDiagramPanel->GetSize().y,
                     w.elementList->GetSize().x, w.stabilityDiagramPanel->GetSize().x};
    };
    // Wide enough for the editing column, whose result fields are as wide
    // as their numbers, to stand above its minimum.
    ASSERT_TRUE(guitest::resizeAndWait(window, wxSize(1600, 1200)));
    // The proportions hold for the space added and not for the total sizes, so the test compares
    // differences from this measurement.
    const Sizes before = measure();
    // The 300 extra pixels of height split 1 : 2 into 100 for the plot and 200 below it; the 500
    // of width split 2 : 3 into 200 for the editing column and 300 for the stability column. A
    // changed sizer proportion needs new numbers here.
    ASSERT_TRUE(guitest::resizeAndWait(window, wxSize(1600 + 500, 1200 + 300)));
    const Sizes after = measure();

    // One pixel of slack for the rounding of the sizers.
    EXPECT_NEAR(after.plotHeight - before.plotHeight, 100, 1);
    EXPECT_NEAR(after.lowerHeight - before.lowerHeight, 200, 1);
    EXPECT_NEAR(after.editWidth - before.editWidth, 200, 1);
    EXPECT_NEAR(after.stabilityWidth - before.stabilityWidth, 300, 1);
}
