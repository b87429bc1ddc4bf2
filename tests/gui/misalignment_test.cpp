// View > Misalignment ...: the table of axis offsets against the closed
// form of a two-mirror cavity, the worst cell highlighted, and the window
// following the design, its tilt and its plane.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/app/MainWindow.h"
#include "gui/dialogs/MisalignmentWindow.h"
#include "lib/render/beamtable.h"
#include "lib/render/misalignmenttable.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/grid.h>

#include <cmath>
#include <string>

namespace {

using Access = MainWindowTestAccess;

class MisalignmentWindowTest : public DiagramFixture {
protected:
    MisalignmentWindow* table() { return Access::misalignmentWindow(*window); }

    wxGrid* grid()
    {
        for (wxWindow* child : table()->GetChildren().front()->GetChildren())
            if (wxGrid* g = dynamic_cast<wxGrid*>(child))
                return g;
        return nullptr;
    }

    template <class Control>
    Control* control(int id)
    {
        return dynamic_cast<Control*>(table()->FindWindow(id));
    }
};

// Flat M1, L = 100 mm, M2 of ROC 200 mm: g1 = 1, g2 = 0.5. A tilt theta of
// M1 moves the axis to x1 = L g2 theta / (1 - g1 g2), x2 = L theta /
// (1 - g1 g2); one of M2 to x1 = L theta / (1 - g1 g2), x2 = L g1 theta /
// (1 - g1 g2). In um for theta in urad: L (mm) theta (urad) / 1000.
TEST_F(MisalignmentWindowTest, ShowsTheClosedFormOffsetsAndFollowsTheDesign)
{
    buildCavity();
    refresh();
    ASSERT_EQ(table(), nullptr);
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::misalignmentId));
    ASSERT_NE(table(), nullptr);
    EXPECT_TRUE(table()->IsShown());
    wxGrid* g = grid();
    ASSERT_NE(g, nullptr);

    const double l = 100.0, g1 = 1.0, g2 = 0.5;
    auto expectOffsets = [&](double theta) {
        const double m1[2] = {l * g2 * theta / (1 - g1 * g2) / 1000, l * theta / (1 - g1 * g2) / 1000};
        const double m2[2] = {l * theta / (1 - g1 * g2) / 1000, l * g1 * theta / (1 - g1 * g2) / 1000};
        ASSERT_EQ(g->GetNumberRows(), 2);
        ASSERT_EQ(g->GetNumberCols(), 3);
        EXPECT_EQ(g->GetColLabelValue(2), "M2");
        EXPECT_EQ(g->GetRowLabelValue(0), wxString("M1 (" + beamtable::number(theta) + " urad)"));
        // Columns: M1, d1 (its exit, at M2), M2.
        const double* rows[2] = {m1, m2};
        for (int r = 0; r < 2; ++r) {
            const double cells[3] = {rows[r][0], rows[r][1], rows[r][1]};
            for (int c = 0; c < 3; ++c) {
                double shown = 0.0;
                ASSERT_TRUE(g->GetCellValue(r, c).ToCDouble(&shown)) << r << c;
                EXPECT_NEAR(shown, cells[c], 1e-5 * std::fabs(cells[c])) << r << " " << c;
            }
        }
        // The worst cell is the largest offset, and it alone stands out.
        const misalignmenttable::Table& t = table()->table();
        ASSERT_GE(t.worstRow, 0);
        EXPECT_NEAR(std::fabs(t.offsets[t.worstRow][t.worstColumn]), l * theta / (1 - g1 * g2) / 1000, 1e-9);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(g->GetCellBackgroundColour(r, c) != g->GetDefaultCellBackgroundColour(),
                          r == t.worstRow && c == t.worstColumn);
    };
    expectOffsets(1.0);

    // The tilt field and the plane (the same cavity in y) redraw it.
    control<wxTextCtrl>(MisalignmentWindow::tiltId)->SetValue("10");
    expectOffsets(10.0);
    wxChoice* plane = control<wxChoice>(MisalignmentWindow::planeId);
    plane->SetSelection(1);
    guitest::sendCommand(plane, wxEVT_CHOICE, 1, "y");
    expectOffsets(10.0);

    // It follows the design: a shorter cavity moves the axis less.
    const std::string before = table()->text();
    *path().getElement(1)->getParameter("d") = 50.0;
    Access::testStability(*window);
    EXPECT_NE(table()->text(), before);

    wxButton* copy = control<wxButton>(MisalignmentWindow::copyId);
    ASSERT_NE(copy, nullptr);
    guitest::sendCommand(copy, wxEVT_BUTTON);
    {
        wxClipboardLocker clipboard;
        ASSERT_TRUE(!!clipboard);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(std::string(data.GetText().utf8_str().data()), table()->text());
    }
}

TEST(MisalignmentTable, AnOpenPathHasNoAxis)
{
    ::Setup s;
    s.configuration = BeamPath::open;
    s.elements = {{MatrixGenerator::curvedEndMirror, "M1", {{"ROC", 100}}}};
    const misalignmenttable::Table t = misalignmenttable::make(s, Q::x, 1.0);
    EXPECT_TRUE(t.mirrors.empty());
    EXPECT_NE(t.message.find("open path"), std::string::npos);
    s.configuration = BeamPath::cavity;
    s.elements = {{MatrixGenerator::propagation, "P", {{"d", 100}}}};
    EXPECT_EQ(misalignmenttable::make(s, Q::x, 1.0).message, "The design has no mirror to tilt.");
}

}  // namespace
