// Composes the beam plot as a PlotScene: the frame, the beam radius of both
// planes against the position along the path, the four range labels, and
// the sentence about end mirrors; or, when no beam can be drawn, the block
// of lines that says why. Free of the toolkit: only the text extents come
// from outside, through `measure`.
#ifndef QUON_LIB_RENDER_BEAMPLOTCOMPOSER_H
#define QUON_LIB_RENDER_BEAMPLOTCOMPOSER_H

#include <functional>
#include <string>
#include <vector>

#include "lib/render/PlotScene.h"
#include "lib/render/plotgeometry.h"

class Propagation;

class BeamPlotComposer {
public:
    // Why no beam is drawn, in the order the checks are made.
    // Why no beam is drawn. `empty`: a cavity without elements (the
    // unstable block without a diagnosis line); `notFinite`:
    // a round trip holding inf or nan (an element's value its matrix
    // cannot use); `unstable`: a finite round trip with |A + D| / 2 > 1.
    enum class Message { none, invalidWavelength, degenerate, unstable, empty, notFinite };

    struct Extent {
        int width = 0;
        int height = 0;
    };
    // The extent of a text in the plot font.
    using Measure = std::function<Extent(const std::string&)>;

    struct Input {
        int width = 1;
        int height = 1;
        Message message = Message::unstable;
        // Further lines under a message block, in its spacing.
        std::vector<std::string> notes;
        // The path is a cavity: a plane without a beam is then one whose
        // round trip lies on the edge of stability.
        bool cavity = true;
        // Adds the note that a linear cavity must end in mirrors.
        bool endMirrorSentence = false;
        // Names the colours of the planes in the frame's top right corner.
        bool legend = false;
        // Element boundaries to mark with a thin grey line across the frame,
        // in path order; a boundary takes the name of the first element that
        // begins there (an empty name draws the line alone).
        struct Mark {
            double z = 0.0;  // mm
            std::string name;
        };
        std::vector<Mark> marks;
    };

    // Where the curves lie in the picture: what a position on the panel
    // means. Only a picture with curves (Message::none) has axes.
    struct Axes {
        bool plotted = false;
        plotgeometry::Ranges ranges{0.0, 1.0, 0.0, 1.0};
        plotgeometry::Frame frame{0, 0, 0, 0};
    };

    // A width x height picture. With Message::none, the curves of the
    // sampler's current samples (the z range runs from the first sample to
    // the length of the sampler's path). A plane whose first sample has no
    // real beam radius (a sentinel or not finite) is drawn nowhere, takes
    // no part in the ranges, and is explained by one line.
    static PlotScene compose(const Input& input, Propagation& samples, const Measure& measure);
    // The same, telling where the curves went.
    static PlotScene compose(const Input& input, Propagation& samples, const Measure& measure,
                             Axes& axes);

    // "Unstable in x: (A + D) / 2 = 1.569263." for the planes not stable
    // (halfTrace[0] for x, [1] for y); empty when both are.
    static std::string unstableLine(const bool stable[2], const double halfTrace[2]);
};

#endif  // QUON_LIB_RENDER_BEAMPLOTCOMPOSER_H
