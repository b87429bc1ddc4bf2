// Draws a PlotScene on any drawing context of the toolkit: a window, a
// bitmap, a printer or a vector file all get the same picture.
#ifndef QUON_GUI_VIEWS_SCENERENDERER_H
#define QUON_GUI_VIEWS_SCENERENDERER_H

#include <wx/dc.h>

#include "lib/render/PlotScene.h"

class SceneRenderer {
public:
    // Clears the context to the scene's white background and draws every
    // item in order, texts in the stock sans-serif font on a transparent
    // background.
    static void draw(wxDC& dc, const PlotScene& scene);
};

#endif  // QUON_GUI_VIEWS_SCENERENDERER_H
