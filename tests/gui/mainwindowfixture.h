// A fresh main window per test, shown on the display and destroyed again
// afterwards (unless the test closed it itself).
#ifndef QUON_TESTS_GUI_MAINWINDOWFIXTURE_H
#define QUON_TESTS_GUI_MAINWINDOWFIXTURE_H

#include "tests/gui/countingmainwindow.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Null once the window has been destroyed.
    wxWeakRef<CountingMainWindow> window;
};

#endif  // QUON_TESTS_GUI_MAINWINDOWFIXTURE_H
