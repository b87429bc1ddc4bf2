// The window's refresh chain: what every change of the design ends in. A
// change of the path (an element, a parameter, the configuration) has the
// path's results formed anew (matrices, stability, eigen beam) and then the
// beam; a change of a field the beam is drawn from (wavelength, initial
// beam) has only the beam formed anew. Either way it is one evaluation,
// which the result views observe, and one redraw of the beam plot.
//
// The window's own flags (stablePath, degeneratePath) follow each
// evaluation before the views do, since the views read them.
#ifndef QUON_GUI_APP_REFRESHCHAIN_H
#define QUON_GUI_APP_REFRESHCHAIN_H

#include "lib/analysis/evaluation.h"

struct WindowParts;
class BeamPlotView;
class CavityView;
class EditHistory;
class SetupDocument;
class StabilityView;

class RefreshChain {
public:
    RefreshChain(WindowParts& parts, BeamPlotView& plot, CavityView& cavity, StabilityView& stability,
                 EditHistory& history, SetupDocument& document);
    RefreshChain(const RefreshChain&) = delete;
    RefreshChain& operator=(const RefreshChain&) = delete;

    // After a change of the path.
    void pathChanged();
    // After a change of a field the beam is drawn from.
    void beamChanged();

private:
    WindowParts& w;
    BeamPlotView& plot;
    CavityView& cavity;
    StabilityView& stability;
    EditHistory& history;
    SetupDocument& document;
    // Set by pathChanged: the evaluation of the beamChanged that follows
    // shows the path's results too.
    bool resultsDue = false;
    Evaluation::Subscription flags;
};

#endif  // QUON_GUI_APP_REFRESHCHAIN_H
