/*
 * Creates, resets and deletes the model objects that the struct owns. startModel deletes before it
 * assigns, so it works on a fresh struct, where the pointers are null, as well as on a used one.
 */
#include "gui/app/WindowParts.h"

#include "lib/analysis/propagation.h"
#include "lib/analysis/stability.h"
#include "lib/optics/beampath.h"

void WindowParts::startModel()
{
    CurrentMatrix = nullptr;
    // The propagation goes before the path it was given through setBeamPath.
    delete BeamPropagation;
    delete Path;
    Path = new BeamPath();
    BeamPropagation = new Propagation();
    BeamPropagation->setBeamPath(Path);
    degeneratePath = false;
    writingElement = false;
    stablePath = false;
    populatingStability = false;
    delete StabilityDiagram;
    StabilityDiagram = nullptr;
    stabilityXChoice = stabilityAxis(-1, -1);
    stabilityYChoice = stabilityAxis(-1, -1);
    delete BeamPlotBitmap;
    BeamPlotBitmap = nullptr;
    delete StabilityDiagramBitmap;
    StabilityDiagramBitmap = nullptr;
    stabilityDiagramOutdated = false;
}

WindowParts::~WindowParts()
{
    CurrentMatrix = nullptr;
    delete BeamPropagation;
    delete Path;  // deletes its elements
    delete StabilityDiagram;
    delete StabilityDiagramBitmap;
    delete BeamPlotBitmap;
}
