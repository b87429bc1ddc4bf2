// The real main window with its controls opened up for tests and every
// event handler counted. Each override counts the call and then, unless
// forwarding is switched off, runs the window's own handler, so a test sees
// both which handlers the toolkit chose and what they did.
#ifndef QUON_TESTS_GUI_COUNTINGMAINWINDOW_H
#define QUON_TESTS_GUI_COUNTINGMAINWINDOW_H

#include "gui/app/MainWindow.h"

#include <map>
#include <string>

class CountingMainWindow : public MainWindow {
public:
    CountingMainWindow();

    // Calls per handler name since construction or the last resetCalls().
    // Paint handling is left out: the display repaints whenever it likes.
    std::map<std::string, int> handlerCalls() const;
    int calls(const std::string& handler) const;
    int paintCalls() const;
    void resetCalls();

    // False: handlers only count. Tests of the event wiring switch it off so
    // that they do not depend on what the handlers do.
    bool forwardToBase = true;

    using MainWindow::frame_1_menubar;
    using MainWindow::label_3;
    using MainWindow::beamPlotPanel;
    using MainWindow::label_4;
    using MainWindow::elementList;
    using MainWindow::AddButton;
    using MainWindow::RemoveButton;
    using MainWindow::UpButton;
    using MainWindow::DownButton;
    using MainWindow::label_5;
    using MainWindow::elementDataTable;
    using MainWindow::label_11;
    using MainWindow::ConfigurationChoice;
    using MainWindow::panel_2;
    using MainWindow::label_8;
    using MainWindow::WavelengthText;
    using MainWindow::label_17;
    using MainWindow::label_15;
    using MainWindow::label_16;
    using MainWindow::label_9;
    using MainWindow::InnitialWXText;
    using MainWindow::InnitialWYText;
    using MainWindow::label_10;
    using MainWindow::InnitialRXText;
    using MainWindow::InnitialRYText;
    using MainWindow::InnitialM2XText;
    using MainWindow::InnitialM2YText;
    using MainWindow::label_2;
    using MainWindow::textSystemMatrixAX;
    using MainWindow::textSystemMatrixBX;
    using MainWindow::textSystemMatrixCX;
    using MainWindow::textSystemMatrixDX;
    using MainWindow::textSystemMatrixAY;
    using MainWindow::textSystemMatrixBY;
    using MainWindow::textSystemMatrixCY;
    using MainWindow::textSystemMatrixDY;
    using MainWindow::label_12;
    using MainWindow::stabilityDiagramPanel;
    using MainWindow::label_6;
    using MainWindow::StabilityXChoice;
    using MainWindow::label_13;
    using MainWindow::StabilityXRange;
    using MainWindow::label_7;
    using MainWindow::StabilityYChoice;
    using MainWindow::label_14;
    using MainWindow::StabilityYRange;
    using MainWindow::generateStabilityButton;

    void addElement(wxCommandEvent& event) override;
    void removeElement(wxCommandEvent& event) override;
    void elementSelected(wxCommandEvent& event) override;
    void elementDataChanged(wxGridEvent& event) override;
    void configurationChanged(wxCommandEvent& event) override;
    void stabilityAxisSelected(wxCommandEvent& event) override;
    void generateStabilityDiagram(wxCommandEvent& event) override;
    void saveImage(wxCommandEvent& event) override;
    void saveData(wxCommandEvent& event) override;
    void exitProgram(wxCommandEvent& event) override;
    void refreshPlots(wxCommandEvent& event) override;
    void preferences(wxCommandEvent& event) override;
    void manual(wxCommandEvent& event) override;
    void about(wxCommandEvent& event) override;
    void writeBpath(wxCommandEvent& event) override;
    void saveSetup(wxCommandEvent& event) override;
    void whatIsThis(wxCommandEvent& event) override;
    void checkWavelength(wxCommandEvent& event) override;
    void elementUp(wxCommandEvent& event) override;
    void elementDown(wxCommandEvent& event) override;
    void checkInitBeam(wxCommandEvent& event) override;
    void rePaint(wxPaintEvent& event) override;
    void windowClicked(wxMouseEvent& event) override;

private:
    void count(const char* handler);

    std::map<std::string, int> counts;
};

#endif  // QUON_TESTS_GUI_COUNTINGMAINWINDOW_H
