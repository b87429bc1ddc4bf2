// Composes the beam plot as a PlotScene: the frame, the beam radius of both
// planes against the position along the path, the four range labels, and
// the sentence about end mirrors; or, when no beam can be drawn, the block
// of lines that says why. Free of the toolkit: only the text extents come
// from outside, through `measure`.
#ifndef QUON_GUI_BEAMPLOTCOMPOSER_H
#define QUON_GUI_BEAMPLOTCOMPOSER_H

#include <functional>
#include <string>

#include "gui/PlotScene.h"

class Propagation;

class BeamPlotComposer {
public:
    // Why no beam is drawn, in the order the checks are made.
    enum class Message { none, invalidWavelength, degenerate, unstable };

    struct Extent {
        int width = 0;
        int height = 0;
    };
    // The extent of a text in the plot font.
    using Measure = std::function<Extent(const std::string&)>;

    // A width x height picture. With Message::none, the curves of the
    // sampler's current samples (the z range runs from the first sample to
    // the length of the sampler's path); endMirrorSentence adds the note
    // that a linear cavity must end in mirrors.
    static PlotScene compose(int width, int height, Message message, Propagation& samples,
                             bool endMirrorSentence, const Measure& measure);
};

#endif  // QUON_GUI_BEAMPLOTCOMPOSER_H
