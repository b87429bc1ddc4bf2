// The window on a screen smaller than its full size: this suite runs on its
// own virtual screen of 1366 x 768 (see CMakeLists.txt). The window opens
// within the screen, and the beam plot keeps room to be read.
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowfixture.h"

#include <gtest/gtest.h>
#include <wx/display.h>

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
