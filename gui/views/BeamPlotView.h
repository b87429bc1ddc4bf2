// The beam plot panel: runs the sampler for the current beam, composes the
// plot (or the message that says why there is none) as a scene, keeps it in
// the window's BeamPlotBitmap and paints the panel from it.
//
// Works on the window's Path, BeamPropagation, BeamPlotBitmap, stablePath
// and degeneratePath and on beamPlotPanel.
#ifndef QUON_GUI_VIEWS_BEAMPLOTVIEW_H
#define QUON_GUI_VIEWS_BEAMPLOTVIEW_H

#include <wx/wx.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/render/BeamPlotComposer.h"
#include "lib/render/plotreadout.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/evaluation.h"

struct WindowParts;

class BeamPlotView {
public:
    explicit BeamPlotView(WindowParts& window);
    // From now on every evaluation of the window is sampled here.
    void observe();
    // Makes the plot's caption and panel and puts them into `column`.
    void create(wxSizer* column);

    // Runs the sampler from the analysed beam when the path can carry one
    // (BeamToDraw). An open path has a beam only when its initial beam was
    // read and given to the analysis.
    void sample(const BeamAnalysis& analysis);
    // Composes the picture into the bitmap (unless this run reuses it) and
    // asks the panel to show it.
    void rePlot();
    // rePlot, and the whole window asked to repaint, so that the other
    // panel is painted anew too when its picture no longer fits it.
    void rePlotBeam();
    // The panel's paint: the bitmap, recomposed first when the panel
    // changed size.
    void paint();

    // The size of the bitmap: the panel's client size, at least one pixel
    // each way, since a bitmap cannot be empty.
    wxSize bitmapSize() const;
    // Whether the bitmap is missing or of another size than the panel.
    bool stale() const;

    // The picture as data, for export and for tests.
    PlotScene scene() const;

    // The mouse at (x, y) on the panel: the readout of the beam under it
    // inside the frame, none elsewhere. Repaints only when the readout
    // changes, and then from the cached picture.
    void hover(int x, int y);
    // The mouse left the panel: the readout goes.
    void leave();
    // What the readout shows now; empty when it shows nothing.
    const std::string& readoutText() const { return readout; }
    const std::optional<plotreadout::Reading>& reading() const { return current; }
    // Where the curves of the last composition lie.
    const BeamPlotComposer::Axes& axes() const { return plotAxes; }

    // The analysis of the last evaluation, as the plot was sampled from it.
    const BeamAnalysis& analysis() const;

    // Every text the last composition drew, with its position.
    const std::vector<std::pair<wxString, wxPoint>>& texts() const { return drawnTexts; }

    // Marks the runs of one evaluation of an unchanged path. While the
    // window writes its result fields, each write re-enters the chain with
    // the path unchanged; a run whose inputs equal those of the run before
    // it in the same evaluation would sample the same beam and compose the
    // same picture, so it only traces and asks for the repaint.
    class SettledPath {
    public:
        explicit SettledPath(BeamPlotView& view);
        ~SettledPath();
        SettledPath(const SettledPath&) = delete;
        SettledPath& operator=(const SettledPath&) = delete;

    private:
        BeamPlotView& view;
        bool outer;
    };

private:
    struct Inputs {
        double lambda = 0.0;
        bool stable = false;
        bool degenerate = false;
        int configuration = -1;
        bool initialBeam = false;
        double m2[2] = {1.0, 1.0};  // the beam quality the samples are read with
        double qx[2] = {0.0, 0.0};
        double qy[2] = {0.0, 0.0};

        bool operator==(const Inputs& other) const;
    };

    WindowParts& w;
    Evaluation::Subscription evaluated;
    bool pathSettled = false;               // inside an evaluation, after its stability test
    std::optional<Inputs> settledInputs;    // of the last run in this evaluation
    bool unchanged = false;                 // the running plot reuses the last picture
    std::vector<std::pair<wxString, wxPoint>> drawnTexts;
    // Which planes of the last evaluated cavity are unstable, said under
    // the message that the cavity is not stable.
    std::string unstableNote;

    BeamPlotComposer::Axes plotAxes;
    // Extents of texts in the plot's font, by text: the labels come back at
    // every composition, and measuring one lays the text out.
    mutable std::unordered_map<std::string, BeamPlotComposer::Extent> measured;
    // View > Axes with Ticks: the curves drawn over the picture as the
    // figure for print (lib/render), at the panel's size. Its frame is not
    // the scene's, so the readout under the cursor is off meanwhile.
    void drawWithTicks(wxDC& dc);
    std::optional<wxPoint> mouse;  // over the panel, in panel pixels
    std::optional<plotreadout::Reading> current;
    std::string readout;

    BeamPlotComposer::Message message() const;
    bool endMirrorSentence() const;
    PlotScene compose(BeamPlotComposer::Axes& axes) const;
    void compose();
    // Reads the beam under the mouse anew; true when the text changed.
    bool updateReadout();
};

#endif  // QUON_GUI_VIEWS_BEAMPLOTVIEW_H
