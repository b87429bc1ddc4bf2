// The identifiers of the window's menu items and their handlers beyond the
// numbered ones of the File, Edit, Help and Debug menus (510 to 540), which
// the event table names as numbers. MainWindow takes them over
// (MainWindow::undoId), and the menu bar is built with them.
#ifndef QUON_GUI_APP_MENUIDS_H
#define QUON_GUI_APP_MENUIDS_H

struct MenuIds {
    // Setup files.
    static constexpr int newSetupId = 500;
    static constexpr int openSetupId = 501;
    static constexpr int saveSetupAsId = 514;
    static constexpr int firstExampleId = 570;
    static constexpr int maxExamples = 30;

    // The View menu's overlays, remembered across runs.
    static constexpr int viewLegendId = 550;
    static constexpr int viewCurrentValuesId = 551;

    // Seeing the beam and the tools: element marks in the plot, the beam at
    // every element, the plots on the clipboard, the solver, mode matching,
    // misalignment and the parameter plot.
    static constexpr int viewElementPositionsId = 620;
    static constexpr int beamAtElementsId = 621;
    static constexpr int copyPlotId = 622;
    static constexpr int misalignmentId = 623;
    static constexpr int parameterPlotId = 624;
    static constexpr int copyDiagramId = 625;
    static constexpr int viewAxesWithTicksId = 626;
    static constexpr int solveId = 630;
    static constexpr int modeMatchingId = 631;

    // Undo and redo of every change to the design.
    static constexpr int undoId = 600;
    static constexpr int redoId = 601;

    // Names and the description of the design, each change one undo step.
    static constexpr int renameElementId = 602;
    static constexpr int editDescriptionId = 603;
};

#endif  // QUON_GUI_APP_MENUIDS_H
