// The stability diagram: the two axis lists, the map of the cavity's
// stability over the two chosen parameters, its picture, and clicks that move
// the cavity to the clicked point.
//
// Works on the window's Path, StabilityDiagram, StabilityDiagramBitmap,
// populatingStability, stabilityDiagramOutdated, the axis lists and the
// remembered axes, and on the diagram's panel and controls.
#ifndef QUON_GUI_VIEWS_STABILITYVIEW_H
#define QUON_GUI_VIEWS_STABILITYVIEW_H

#include <wx/wx.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/WindowParts.h"
#include "lib/render/diagramgeometry.h"
#include "lib/design/setup.h"

class Stability;

class StabilityView {
    // A map being computed on a worker thread, with everything it reads
    // (its own copy of the path) and what the view takes over with it.
    struct MapRun;

public:
    using Axis = WindowParts::stabilityAxis;

    explicit StabilityView(WindowParts& window);
    // Waits for a map still being computed; its result is dropped.
    ~StabilityView();
    StabilityView(const StabilityView&) = delete;
    StabilityView& operator=(const StabilityView&) = delete;
    // Makes the diagram's panel, axis lists, ranges and button and puts
    // them into `column`.
    void create(wxSizer* column);

    void populateChoices();
    void reDraw();
    // Computes a new map of the chosen axes from the current values, off
    // the UI thread: the diagram keeps what it shows until the map is
    // there, and a later map or dropMap() supersedes it.
    void calculate();
    // Whether a map asked for is still being computed.
    bool computing() const { return running != nullptr; }
    // While it lives, dropMap() leaves the map on show and the one coming
    // alone: a design shown again by undo keeps the diagram it had (marked
    // outdated), as it would after any edit.
    class Keep {
    public:
        explicit Keep(StabilityView& view);
        ~Keep();
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;

    private:
        StabilityView& view;
        Stability* map;
        std::shared_ptr<MapRun> run;
    };
    // Drops the map, and any map still being computed; the panel keeps its
    // picture until the next redraw.
    void dropMap();
    // Moves the two parameters of the map to the clicked point; false when
    // the click is refused (no map, a point outside the frame, or axes that
    // no longer name them).
    bool click(int x, int y);

    // The mouse at (x, y) on the panel: the readout of the map's values and
    // mark under it inside the frame, none elsewhere. Repaints only when
    // the readout changes.
    void hover(int x, int y);
    // The mouse left the panel: the readout goes.
    void leave();
    // What the readout shows now; empty when it shows nothing.
    const std::string& readoutText() const { return readout; }
    // Where the panel's picture put the plot area; none while it shows no
    // map.
    const std::optional<diagram::Layout>& plotLayout() const { return layout; }

    // The two chosen axes with the widths of their ranges; none unless both
    // are chosen and still name parameters of the path.
    std::optional<Setup::Diagram> chosenAxes() const;
    // Chooses these axes and widths, as the user would; none, or an axis the
    // path does not have, leaves the choices empty.
    void chooseAxes(const std::optional<Setup::Diagram>& axes);

    // The panel's paint: the bitmap, recomposed first when the panel
    // changed size.
    void paint();
    // Whether the picture on show no longer fits the panel.
    bool stale() const;

    // How the stable region is drawn: the picture cached for the screen, or
    // one filled rectangle per run of stable pixels in a pixel row, which a
    // vector file keeps as shapes and a scaled context draws sharp.
    enum class Marks { cachedPicture, rectangles };
    // The diagram as the panel shows it at `size`, drawn on any context.
    void draw(wxDC& dc, const wxSize& size, Marks marks);

    // An element was renamed: a chosen axis of it stays chosen.
    void elementRenamed(const std::string& from, const std::string& to);
    // Why an axis was last cleared by the path ("The x axis was cleared:
    // its element \"Gap 2\" was removed."), shown at the emptied choice and
    // under the frame until the user chooses axes or opens a design; empty
    // when none was.
    const std::string& axisNoteText() const { return axisNote; }
    void clearAxisNote();

    // "element -> parameter" for an axis of the path; empty when the path
    // has no such element or the element no such parameter.
    wxString axisText(const Axis& axis) const;
    // The parameter an axis names in `path`, or null when it is missing.
    static double* axisParameter(const BeamPath* path, const Axis& axis);

    // Every text the last redraw drew, with its position.
    const std::vector<std::pair<wxString, wxPoint>>& texts() const { return drawnTexts; }
    // Grid values per axis of the current map.
    int gridPoints() const { return mapPoints; }

private:
    WindowParts& w;
    // The run whose map the diagram will show; a newer one or a dropped map
    // supersedes it, and a superseded run's map is dropped when it ends.
    std::shared_ptr<MapRun> running;
    std::vector<std::future<void>> workers;
    int keeping = 0;  // Keeps alive
    // Lets go of the run being computed, and cancels it unless a Keep will
    // bring it back.
    void supersede();
    // Shows the map of `run` unless another run superseded it.
    void install(const std::shared_ptr<MapRun>& run);
    // Finds the map's elements by name in the path as it is now.
    void followMapAxes();
    // Changes whenever the map is replaced or dropped.
    unsigned mapSerial = 0;
    // Grid values per axis of the current map (the preference when it was made).
    int mapPoints = diagram::samples;
    unsigned marksSerial = 0;
    wxRect marksArea;
    wxBitmap marks;
    // The axis texts the current map was computed for: a click writes only
    // when the remembered axes still name these parameters.
    wxString xName;
    wxString yName;
    // What the picture in the bitmap was composed from.
    wxString pictureKey;
    std::vector<std::pair<wxString, wxPoint>> drawnTexts;
    // The plot area of the panel's picture, and the panel size it was laid
    // out for; clicks and the readout read positions through it.
    std::optional<diagram::Layout> layout;
    wxSize layoutSize;
    std::optional<wxPoint> mouse;
    std::string readout;
    // The element name and parameter of each entry of the axis lists, as
    // they were when the lists were filled.
    struct Named {
        std::string element;
        int parameter = -1;
    };
    std::vector<Named> namedX;
    std::vector<Named> namedY;
    // The elements and parameters the current map sweeps.
    Named mapX;
    Named mapY;
    std::string axisNote;

    // The grid fractions at (x, y) of the panel's picture: none outside the
    // frame, when no map is shown or the picture is of another size.
    std::optional<std::pair<double, double>> fractionsAt(int x, int y) const;
    bool updateReadout();

    // Where the parameters' current values lie in the plot area `l`, when
    // the option asks for them, the map's axes still name them and both lie
    // inside the map.
    std::optional<wxPoint> currentValuesPoint(const diagram::Layout& l) const;
    // The current values of both axes when the cross would show them.
    std::optional<std::pair<double, double>> currentValues() const;
    static constexpr int crossArm = 4;  // pixels either side of the centre

    // Names the unit of each chosen axis in its range label ("x Range
    // (mm):"); a dimensionless or unchosen axis has "x Range:".
    void showRangeUnits();
    // Whether both axis lists are what a rebuild from the path would give.
    bool axesFollowPath() const;
    // The red marks of the current map in the plot area, from a picture
    // made once per map and area.
    void drawMarks(wxDC& dc, const diagram::Layout& l);
    void drawMarkRuns(wxDC& dc, const diagram::Layout& l) const;
    // Draws the picture, noting its texts in `texts` when given; the plot
    // area it laid out when it drew a map.
    std::optional<diagram::Layout> drawPicture(wxDC& dc, const wxSize& size, Marks marks,
                                               std::vector<std::pair<wxString, wxPoint>>* texts);
};

#endif  // QUON_GUI_VIEWS_STABILITYVIEW_H
