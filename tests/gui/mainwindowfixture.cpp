/*
 * Each test runs between waiting for its window's display and its destruction.
 */
#include "tests/gui/mainwindowfixture.h"

#include "tests/gui/harness.h"

void MainWindowFixture::SetUp()
{
    window = new CountingMainWindow();
    ASSERT_TRUE(guitest::showAndWait(window)) << "the main window did not come up on the display";
}

void MainWindowFixture::TearDown()
{
    // Runs even after a failed SetUp; null if already destroyed.
    guitest::destroyAndWait(window);
}
