// Helpers for the stability diagram and menu tests: a main window with a
// beam path built directly in its model, axis choices picked and the
// diagram clicked as the user does, and the picture read back.
#ifndef QUON_TESTS_GUI_DIAGRAMSUPPORT_H
#define QUON_TESTS_GUI_DIAGRAMSUPPORT_H

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "tests/gui/mainwindowfixture.h"

#include <string>
#include <utility>
#include <vector>

class DiagramFixture : public MainWindowFixture {
protected:
    BeamPath& path();

    // Appends an element of `kind` named `name` to the window's path and
    // sets the named parameters.
    MatrixGenerator* add(MatrixGenerator::type kind, const std::string& name,
                         const std::vector<std::pair<std::string, double>>& values = {});

    // The linear cavity M1 (flat end mirror), d1 (propagation, d = 100 mm),
    // M2 (curved end mirror, ROC = 200 mm): stable, two parameters.
    void buildCavity();

    // Shows the path in the element list and runs the refresh chain the way
    // a change of the configuration does ("Linear" chosen again).
    void refresh();

    // Selects entry i of the element list as a click does.
    void selectElement(int i);

    // Picks the axis with this text in the x or y choice, with the selection
    // event; false when the choice does not offer it.
    bool pickX(const wxString& text);
    bool pickY(const wxString& text);

    // Presses the button and waits until the map is shown.
    void pressGenerate();
    // Runs the event loop until the map asked for last is shown; false when
    // it is not within the harness's timeout.
    bool waitForMap();

    // Checks or unchecks a View menu option with the event its menu sends.
    void choose(int id, bool on);

    // A left click into the diagram panel at (x, y) of its client area.
    void click(int x, int y);

    std::vector<std::string> items(wxChoice* choice);
    std::vector<std::string> diagramTexts();
    bool diagramShows(const std::string& text);
    // Position of the first drawn text equal to `text`; (-1, -1) if none.
    wxPoint diagramTextAt(const std::string& text);

    // Value texts of the property table, row by row.
    std::vector<std::string> tableValues();

private:
    bool pick(wxChoice* choice, const wxString& text);
};

#endif  // QUON_TESTS_GUI_DIAGRAMSUPPORT_H
