// The window on a screen smaller than its full size: this suite runs on its
// own virtual screen of 1366 x 768 (see CMakeLists.txt). The window opens
// within the screen, and the beam plot keeps room to be read.
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowfixture.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/grid.h>

TEST_F(MainWindowFixture, TheWindowOpensWithinASmallScreenAndKeepsItsPlotReadable)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    ASSERT_LT(area.height, 940) << "this suite needs a screen lower than the window's full size";
    const wxRect frame = window->GetRect();
    EXPECT_LE(frame.width, area.width);
    EXPECT_LE(frame.height, area.height);
    EXPECT_EQ(frame.width, 1030) << "the width that fits is kept";
    EXPECT_GE(window->beamPlotPanel->GetSize().y, 150);

    // At the smallest size the window allows, too.
    ASSERT_TRUE(guitest::resizeAndWait(window, window->GetMinSize()));
    EXPECT_GE(window->beamPlotPanel->GetSize().y, 150);
    EXPECT_LE(window->GetSize().y, area.height);
}

// At 1366 x 768 the property table was squeezed to one row and the list to
// two. The window keeps four table rows and five list rows in view, and
// height given to it later reaches the plot, the list and the table, not
// only the diagram.
TEST_F(MainWindowFixture, TheListAndTheTableKeepRowsToWorkWithOnASmallScreen)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    ASSERT_LT(area.height, 940);
    wxGrid* table = window->elementDataTable;
    const int rowHeight = table->GetDefaultRowSize();
    const int itemHeight = window->elementList->GetCharHeight();
    auto rowsShown = [&] {
        return (table->GetClientSize().y - table->GetColLabelSize()) / rowHeight;
    };
    EXPECT_GE(rowsShown(), 4);
    EXPECT_GE(window->elementList->GetClientSize().y / itemHeight, 5);

    const int plot = window->beamPlotPanel->GetSize().y;
    const int list = window->elementList->GetSize().y;
    const int tableHeight = table->GetSize().y;
    ASSERT_TRUE(guitest::resizeAndWait(window, wxSize(window->GetSize().x, window->GetSize().y + 300)));
    EXPECT_GT(window->beamPlotPanel->GetSize().y, plot + 50);
    EXPECT_GT(window->elementList->GetSize().y, list);
    EXPECT_GT(table->GetSize().y, tableHeight);
}
