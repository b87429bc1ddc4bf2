#include "gui/app/WindowParts.h"

#include "lib/analysis/propagation.h"
#include "lib/analysis/stability.h"
#include "lib/optics/beampath.h"

WindowParts::~WindowParts()
{
    CurrentMatrix = nullptr;
    delete BeamPropagation;
    delete Path;  // deletes its elements
    delete StabilityDiagram;
    delete StabilityDiagramBitmap;
    delete BeamPlotBitmap;
}
