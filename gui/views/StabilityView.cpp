#include "gui/views/StabilityView.h"

#include "gui/views/SweepWidthCtrl.h"
#include "lib/render/diagramgeometry.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/stabilitygrid.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

struct StabilityView::MapRun {
    BeamPath path;  // the grid values are formed around its parameters: never the user's
    StabilityGrid::Request request;
    std::unique_ptr<Stability> map;
    int points = 0;
    Axis ax;
    Axis ay;
    Named mapX;
    Named mapY;
    wxString xName;
    wxString yName;
    // The window's evaluation when the button was pressed: a later one
    // means the design changed before the map came.
    std::uint64_t evaluation = 0;
    bool failed = false;
    // Superseded with nobody to bring it back: the grid stops taking rows.
    std::atomic<bool> cancelled{false};

    explicit MapRun(const BeamPath& shown) : path(shown) { request.cancel = &cancelled; }

    // On all cores; a map the grid refuses (a width of 0) is swept by the
    // map itself, as one grid value per axis repeated. Nothing may escape
    // the worker: a run that ends is always installed, failed or not.
    void compute() noexcept
    {
        try {
            const std::optional<StabilityGrid::Result> grid =
                StabilityGrid::compute(Setup::fromPath(path), request);
            if (cancelled)
                failed = true;
            else if (!grid || !map->adopt(grid->stable, grid->nx, grid->ny))
                map->generate(Q::undefined);
        } catch (...) {
            failed = true;
        }
    }
};

StabilityView::Keep::Keep(StabilityView& view)
    : view(view), map(view.w.StabilityDiagram), run(view.running)
{
    view.w.StabilityDiagram = nullptr;
    ++view.keeping;
}

StabilityView::Keep::~Keep()
{
    --view.keeping;
    delete view.w.StabilityDiagram;
    view.w.StabilityDiagram = map;
    view.running = run;
}

StabilityView::StabilityView(WindowParts& window) : w(window) {}

void StabilityView::create(wxSizer* column)
{
    wxFrame* const frame = &w.frame;
    w.label_12 = new wxStaticText(frame, wxID_ANY, "Stability Diagram");
    w.stabilityDiagramPanel = new wxPanel(frame, 8, wxDefaultPosition, wxDefaultSize,
                                          wxBORDER_SUNKEN | wxBORDER_DOUBLE);
    // The panel paints its own picture and shows the readout under the
    // mouse; a click belongs to the window (windowClicked).
    w.stabilityDiagramPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
    w.stabilityDiagramPanel->Bind(wxEVT_MOTION,
                                  [this](wxMouseEvent& event) { hover(event.GetX(), event.GetY()); });
    w.stabilityDiagramPanel->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { leave(); });
    w.label_6 = new wxStaticText(frame, wxID_ANY, "x Axis Parameter:");
    w.StabilityXChoice = new wxChoice(frame, 7);
    w.label_13 = new wxStaticText(frame, wxID_ANY, "x Range:");
    w.StabilityXRange = new SweepWidthCtrl(frame, 10.0);
    w.label_7 = new wxStaticText(frame, wxID_ANY, "y Axis Parameter:", wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_CENTRE);
    w.StabilityYChoice = new wxChoice(frame, 6);
    w.label_14 = new wxStaticText(frame, wxID_ANY, "y Range:", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT);
    w.StabilityYRange = new SweepWidthCtrl(frame, 10.0);
    w.generateStabilityButton = new wxButton(frame, 7, "Generate Stability Diagram");

    // Columns of their own widths: the range labels name their unit
    // ("y Range (rad):"), and equal columns as wide as the widest label
    // pushed the range arrows past the window's edge.
    wxFlexGridSizer* controls = new wxFlexGridSizer(3, 4, 0, 0);
    controls->AddGrowableCol(1);
    controls->AddGrowableCol(3);
    // Nor may the longest axis name decide the widths: the lists change
    // with every edit of the path.
    w.StabilityXChoice->SetMinSize(wxSize(frame->FromDIP(80), -1));
    w.StabilityYChoice->SetMinSize(wxSize(frame->FromDIP(80), -1));

    column->Add(w.label_12, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    column->Add(w.stabilityDiagramPanel, 2, wxEXPAND, 0);
    controls->Add(w.label_6, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    controls->Add(w.StabilityXChoice, 0, wxEXPAND, 0);
    controls->Add(w.label_13, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    controls->Add(w.StabilityXRange, 0, 0, 0);
    controls->Add(w.label_7, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    controls->Add(w.StabilityYChoice, 0, wxEXPAND, 0);
    controls->Add(w.label_14, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 0);
    controls->Add(w.StabilityYRange, 0, 0, 0);
    column->Add(controls, 0, wxEXPAND, 0);
    // Centring on top of wxEXPAND changes nothing in a vertical box sizer
    // (the button spans the column either way), and the toolkit rejects that
    // combination with an assertion, so only the expansion is asked for.
    column->Add(w.generateStabilityButton, 0, wxEXPAND, 0);
}

StabilityView::~StabilityView()
{
    supersede();
    for (std::future<void>& worker : workers)
        worker.wait();
}

void StabilityView::populateChoices()
{
    if (w.populatingStability)
        return;
    w.populatingStability = true;

    // A chosen axis follows its element by name, not by position: the path
    // may have changed since the lists were filled (an element inserted,
    // moved or removed), so the position chosen then is looked up in the
    // names of that time. Names are unique in a path, and a rename carries
    // the choice along (elementRenamed).
    auto selected = [this](wxChoice* choice, const std::vector<Named>& named,
                           const char* axis) {
        const int i = choice->GetSelection();
        if (i == wxNOT_FOUND || i < 0 || static_cast<std::size_t>(i) >= named.size())
            return Axis(-1, -1);
        const Named& was = named[static_cast<std::size_t>(i)];
        for (int k = 0; w.Path && k < w.Path->getElements(); ++k) {
            const MatrixGenerator* e = w.Path->getElement(static_cast<unsigned int>(k));
            if (e && e->getName() == was.element)
                return Axis(k, was.parameter);
        }
        axisNote = std::string("The ") + axis + " axis was cleared: its element \""
                   + was.element + "\" was removed.";
        return Axis(-1, -1);
    };
    const Axis prevX = selected(w.StabilityXChoice, namedX, "x");
    const Axis prevY = selected(w.StabilityYChoice, namedY, "y");

    w.stabilityAxesX.clear();
    w.stabilityAxesY.clear();
    const int elements = w.Path ? w.Path->getElements() : 0;
    for (int i = 0; i < elements; ++i) {
        MatrixGenerator* element = w.Path->getElement(static_cast<unsigned int>(i));
        for (int j = 0; element && element->getParameter(j); ++j) {
            w.stabilityAxesX.push_back(Axis(i, j));
            w.stabilityAxesY.push_back(Axis(i, j));
        }
    }
    auto contains = [](const std::vector<Axis>& axes, const Axis& a) {
        return std::find(axes.begin(), axes.end(), a) != axes.end();
    };
    const bool foundX = contains(w.stabilityAxesX, prevX);
    const bool foundY = contains(w.stabilityAxesY, prevY);

    // The parameter chosen for one axis is not offered for the other. The
    // offered texts are names only, so most edits (every new Value) leave
    // them as they are, and the control is then not refilled.
    auto fill = [this](wxChoice* choice, std::vector<Axis>& axes,
                       const Axis& keep, const Axis& drop, bool dropIt) {
        wxArrayString texts;
        int keepAt = wxNOT_FOUND;
        for (std::size_t k = 0; k < axes.size();) {
            if (dropIt && axes[k] == drop) {
                axes.erase(axes.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            texts.Add(axisText(axes[k]));
            if (axes[k] == keep)
                keepAt = static_cast<int>(k);
            ++k;
        }
        if (choice->GetStrings() != texts)
            choice->Set(texts);
        if (choice->GetSelection() != keepAt)
            choice->SetSelection(keepAt);
    };
    fill(w.StabilityXChoice, w.stabilityAxesX, prevX, prevY, foundY);
    fill(w.StabilityYChoice, w.stabilityAxesY, prevY, prevX, foundX);
    auto names = [this](const std::vector<Axis>& axes) {
        std::vector<Named> named;
        for (const Axis& a : axes)
            named.push_back({w.Path->getElement(static_cast<unsigned int>(a.elementId))->getName(),
                             a.parameterId});
        return named;
    };
    namedX = names(w.stabilityAxesX);
    namedY = names(w.stabilityAxesY);
    followMapAxes();
    for (wxChoice* choice : {w.StabilityXChoice, w.StabilityYChoice}) {
        const wxString tip = choice->GetSelection() == wxNOT_FOUND && !axisNote.empty()
                                 ? wxString::FromUTF8(axisNote.c_str())
                                 : wxString();
        if (choice->GetToolTipText() != tip)
            choice->SetToolTip(tip);
    }

    w.populatingStability = false;
    showRangeUnits();
}

void StabilityView::showRangeUnits()
{
    auto label = [this](const char* axis, const wxChoice* choice, const std::vector<Axis>& axes) {
        const int k = choice->GetSelection();
        std::string unit;
        if (k != wxNOT_FOUND && static_cast<std::size_t>(k) < axes.size()) {
            const Axis& a = axes[static_cast<std::size_t>(k)];
            if (axisParameter(w.Path, a))
                unit = w.Path->getElement(static_cast<unsigned int>(a.elementId))
                           ->getParameterUnit(a.parameterId);
        }
        return wxString(axis) + " Range" + (unit.empty() ? wxString() : " (" + wxString::FromUTF8(unit) + ")")
               + ":";
    };
    const wxString x = label("x", w.StabilityXChoice, w.stabilityAxesX);
    const wxString y = label("y", w.StabilityYChoice, w.stabilityAxesY);
    if (x == w.label_13->GetLabel() && y == w.label_14->GetLabel())
        return;
    w.label_13->SetLabel(x);
    w.label_14->SetLabel(y);
    if (wxSizer* sizer = w.label_13->GetContainingSizer())
        sizer->Layout();
}

wxString StabilityView::axisText(const Axis& axis) const
{
    if (!axisParameter(w.Path, axis))
        return wxString();
    MatrixGenerator* element = w.Path->getElement(static_cast<unsigned int>(axis.elementId));
    return wxString::FromUTF8(element->getName() + " -> "
                              + element->getParameterName(axis.parameterId));
}

double* StabilityView::axisParameter(const BeamPath* path, const Axis& axis)
{
    if (!path || axis.elementId < 0 || axis.parameterId < 0
        || axis.elementId >= path->getElements())
        return nullptr;
    MatrixGenerator* element = path->getElement(static_cast<unsigned int>(axis.elementId));
    return element ? element->getParameter(axis.parameterId) : nullptr;
}

// Adding and moving elements change the path without rebuilding the lists;
// every such change ends in a redraw, which checks them against the path.
bool StabilityView::axesFollowPath() const
{
    std::size_t parameters = 0;
    const int elements = w.Path ? w.Path->getElements() : 0;
    for (int i = 0; i < elements; ++i) {
        MatrixGenerator* element = w.Path->getElement(static_cast<unsigned int>(i));
        for (int j = 0; element && element->getParameter(j); ++j)
            ++parameters;
    }
    auto follows = [&](const std::vector<Axis>& axes, const wxChoice* choice,
                       const wxChoice* other) {
        const std::size_t offered =
            parameters - (other->GetSelection() != wxNOT_FOUND && parameters > 0 ? 1 : 0);
        if (axes.size() != offered || choice->GetCount() != axes.size())
            return false;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            const wxString text = axisText(axes[k]);
            if (text.empty() || text != choice->GetString(static_cast<unsigned int>(k)))
                return false;
        }
        return true;
    };
    return follows(w.stabilityAxesX, w.StabilityXChoice, w.StabilityYChoice)
           && follows(w.stabilityAxesY, w.StabilityYChoice, w.StabilityXChoice);
}

void StabilityView::reDraw()
{
    if (!w.populatingStability && !axesFollowPath())
        populateChoices();

    const wxSize size = w.stabilityDiagramPanel->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;  // not laid out yet: nothing to draw on
    // plotBeam redraws after every result field it writes, a dozen times
    // per edit, and all but the first would compose the same picture again.
    const std::optional<std::pair<double, double>> values = currentValues();
    const wxString key = wxString::Format(
        "%u %d %d %d %d %d|%s|%s|%d %a %a", mapSerial, w.StabilityDiagram != nullptr,
        w.stabilityDiagramOutdated, size.x, size.y, w.StabilityXChoice->GetSelection(),
        w.StabilityXChoice->GetStringSelection(), w.StabilityYChoice->GetStringSelection(),
        values.has_value(), values ? values->first : 0.0, values ? values->second : 0.0);
    if (w.StabilityDiagramBitmap && w.StabilityDiagramBitmap->GetSize() == size
        && key == pictureKey) {
        w.stabilityDiagramPanel->Refresh(false);
        w.frame.Refresh(true);
        return;
    }
    pictureKey = key;
    if (!w.StabilityDiagramBitmap || w.StabilityDiagramBitmap->GetSize() != size) {
        delete w.StabilityDiagramBitmap;
        w.StabilityDiagramBitmap = new wxBitmap(size.x, size.y);
    }

    wxMemoryDC dc(*w.StabilityDiagramBitmap);
    drawnTexts.clear();
    layout = drawPicture(dc, size, Marks::cachedPicture, &drawnTexts);
    layoutSize = size;
    dc.SelectObject(wxNullBitmap);
    updateReadout();
    w.stabilityDiagramPanel->Refresh(false);
    w.frame.Refresh(true);
}

void StabilityView::draw(wxDC& dc, const wxSize& size, Marks marks)
{
    drawPicture(dc, size, marks, nullptr);
}

std::optional<diagram::Layout> StabilityView::drawPicture(
    wxDC& dc, const wxSize& size, Marks marks, std::vector<std::pair<wxString, wxPoint>>* texts)
{
    std::optional<diagram::Layout> drawn;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(*wxSWISS_FONT);
    const wxPen redPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID);
    const wxPen blackPen(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID);
    dc.SetPen(redPen);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    const int h = dc.GetTextExtent("Gg").GetHeight();
    auto text = [texts, &dc](const wxString& line, const diagram::Point& at) {
        dc.DrawText(line, at.x, at.y);
        if (texts)
            texts->emplace_back(line, wxPoint(at.x, at.y));
    };

    if (!w.StabilityDiagram) {
        if (w.StabilityXChoice->GetSelection() == wxNOT_FOUND
            || w.StabilityYChoice->GetSelection() == wxNOT_FOUND) {
            const char* const lines[] = {
                "Not enough parameters.",
                "Make sure there are at least 2",
                "element parameters in your cavity.",
                "Then select the desired axes for the plot from the choice below.",
            };
            for (int k = 0; k < 4; ++k)
                text(lines[k], {10, 3 + k * (h + 3)});
        } else {
            text("Click on 'Generate Stability Diagram' to generate", {10, 3});
            text("a stability diagram", {10, h + 6});
        }
    } else {
        // The map was made for the parameters named xName and yName. After
        // the path changed its axes may name another parameter or none, and
        // a unit taken from there could be wrong: such labels go without.
        auto unit = [this](const Axis& axis, const wxString& madeFor) {
            if (madeFor.empty() || axisText(axis) != madeFor)
                return std::string();
            return w.Path->getElement(static_cast<unsigned int>(axis.elementId))
                ->getParameterUnit(axis.parameterId);
        };
        const diagram::EndLabels xEnds =
            diagram::endLabels(w.StabilityDiagram->getXValue(0.0),
                               w.StabilityDiagram->getXValue(1.0), unit(w.stabilityXChoice, xName));
        const diagram::EndLabels yEnds =
            diagram::endLabels(w.StabilityDiagram->getYValue(0.0),
                               w.StabilityDiagram->getYValue(1.0), unit(w.stabilityYChoice, yName));
        const wxString xLow = wxString::FromUTF8(xEnds.low);
        const wxString xHigh = wxString::FromUTF8(xEnds.high);
        const wxString yLow = wxString::FromUTF8(yEnds.low);
        const wxString yHigh = wxString::FromUTF8(yEnds.high);
        const wxSize yHighExtent = dc.GetTextExtent(yHigh);
        const wxSize xHighExtent = dc.GetTextExtent(xHigh);
        const diagram::Layout l =
            diagram::layout({size.x, size.y}, {yHighExtent.x, yHighExtent.y},
                            {xHighExtent.x, xHighExtent.y});

        text(xLow, l.xLowLabel);
        const wxString xAxis = w.StabilityXChoice->GetStringSelection();
        text(xAxis, diagram::xNamePlace(l, dc.GetTextExtent(xLow).x, dc.GetTextExtent(xAxis).x));
        text(yLow, l.yLowLabel);
        text(xHigh, l.xHighLabel);
        text(yHigh, l.yHighLabel);
        const wxString yAxis = w.StabilityYChoice->GetStringSelection();
        dc.DrawRotatedText(yAxis, l.yName.x, l.yName.y, 90);
        if (texts)
            texts->emplace_back(yAxis, wxPoint(l.yName.x, l.yName.y));

        dc.SetPen(blackPen);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(l.x0 - 1, l.y0 - 1, l.x1 - l.x0 + 2, l.y1 - l.y0 + 2);
        dc.SetPen(redPen);
        if (l.hasPlotArea()) {
            drawn = l;
            if (marks == Marks::cachedPicture)
                drawMarks(dc, l);
            else
                drawMarkRuns(dc, l);
        }

        const std::optional<wxPoint> cross = drawn ? currentValuesPoint(l) : std::nullopt;
        if (cross) {
            dc.SetPen(blackPen);
            dc.DrawLine(cross->x - crossArm, cross->y, cross->x + crossArm + 1, cross->y);
            dc.DrawLine(cross->x, cross->y - crossArm, cross->x, cross->y + crossArm + 1);
            dc.SetPen(redPen);
        }

        if (w.stabilityDiagramOutdated) {
            text("The stability diagram may be outdated since parameters have changed.",
                 l.outdatedLine1);
            text("Click on 'Generate Stability Diagram' to update.", l.outdatedLine2);
        }
    }
    // Stock objects rather than null ones, for a vector context (see
    // SceneRenderer::draw).
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    return drawn;
}

// The marks are the same for every redraw of one map at one size, and a
// redraw comes with every edit; putting 100 000 points one by one through
// the drawing context each time would cost more than the rest of the edit.
void StabilityView::drawMarks(wxDC& dc, const diagram::Layout& l)
{
    const wxRect area(l.x0, l.y0, l.x1 - l.x0, l.y1 - l.y0);
    if (marksSerial != mapSerial || marksArea != area || !marks.IsOk()) {
        Stability* map = w.StabilityDiagram;
        const std::vector<unsigned char> mask = diagram::stableMask(
            l, mapPoints, [map](int i, int j) { return map->getResult(i, j); });

        wxImage image(area.width, area.height, false);
        unsigned char* rgb = image.GetData();
        image.SetAlpha();
        unsigned char* alpha = image.GetAlpha();
        const std::size_t pixels = static_cast<std::size_t>(area.width) * area.height;
        for (std::size_t p = 0; p < pixels; ++p) {
            rgb[3 * p] = 255;
            rgb[3 * p + 1] = 0;
            rgb[3 * p + 2] = 0;
            alpha[p] = mask[p] ? 255 : 0;
        }
        marks = wxBitmap(image);
        marksSerial = mapSerial;
        marksArea = area;
    }
    dc.DrawBitmap(marks, area.x, area.y, true);
}

void StabilityView::drawMarkRuns(wxDC& dc, const diagram::Layout& l) const
{
    const wxRect area(l.x0, l.y0, l.x1 - l.x0, l.y1 - l.y0);
    Stability* map = w.StabilityDiagram;
    const std::vector<unsigned char> mask =
        diagram::stableMask(l, mapPoints, [map](int i, int j) { return map->getResult(i, j); });
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
    const std::size_t width = static_cast<std::size_t>(area.width);
    for (int row = 0; row < area.height; ++row) {
        const unsigned char* line = mask.data() + static_cast<std::size_t>(row) * width;
        std::size_t start = 0;
        while (start < width) {
            if (!line[start]) {
                ++start;
                continue;
            }
            std::size_t end = start;
            while (end < width && line[end])
                ++end;
            dc.DrawRectangle(area.x + static_cast<int>(start), area.y + row,
                             static_cast<int>(end - start), 1);
            start = end;
        }
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void StabilityView::calculate()
{
    const int x = w.StabilityXChoice->GetSelection();
    const int y = w.StabilityYChoice->GetSelection();
    if (x == wxNOT_FOUND || y == wxNOT_FOUND) {
        w.stabilityDiagramOutdated = false;
        return;
    }
    // Lists that no longer match the path (elements added, moved or removed
    // since they were built) could name a missing element or another
    // parameter than the user sees: rebuild them and let the user choose
    // again rather than sweep something else.
    auto entry = [](const std::vector<Axis>& axes, int k) {
        return static_cast<std::size_t>(k) < axes.size() ? axes[static_cast<std::size_t>(k)]
                                                         : Axis(-1, -1);
    };
    const Axis ax = entry(w.stabilityAxesX, x);
    const Axis ay = entry(w.stabilityAxesY, y);
    const wxString xText = axisText(ax);
    const wxString yText = axisText(ay);
    if (xText.empty() || yText.empty() || ax == ay
        || xText != w.StabilityXChoice->GetString(static_cast<unsigned int>(x))
        || yText != w.StabilityYChoice->GetString(static_cast<unsigned int>(y))) {
        populateChoices();
        return;
    }

    auto run = std::make_shared<MapRun>(*w.Path);
    const double xWidth = w.StabilityXRange->GetValue();
    const double yWidth = w.StabilityYRange->GetValue();
    run->points = w.settings.mapPoints;
    run->map = std::make_unique<Stability>(run->points, run->points);
    run->map->set(axisParameter(&run->path, ax), axisParameter(&run->path, ay), xWidth, yWidth,
                  &run->path);
    MatrixGenerator* xElement = w.Path->getElement(static_cast<unsigned int>(ax.elementId));
    MatrixGenerator* yElement = w.Path->getElement(static_cast<unsigned int>(ay.elementId));
    run->request.x = {static_cast<std::size_t>(ax.elementId), xElement->getParameterName(ax.parameterId)};
    run->request.y = {static_cast<std::size_t>(ay.elementId), yElement->getParameterName(ay.parameterId)};
    run->request.xWidth = xWidth;
    run->request.yWidth = yWidth;
    run->request.nx = run->points;
    run->request.ny = run->points;
    run->ax = ax;
    run->ay = ay;
    run->mapX = {xElement->getName(), ax.parameterId};
    run->mapY = {yElement->getName(), ay.parameterId};
    run->xName = xText;
    run->yName = yText;
    run->evaluation = w.evaluation.serial();
    supersede();
    running = run;
    // Runs that ended left nothing behind but their futures.
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](const std::future<void>& worker) {
                                     return worker.wait_for(std::chrono::seconds(0))
                                            == std::future_status::ready;
                                 }),
                  workers.end());
    // The run owns all it reads. The frame outlives every worker (this
    // view waits for them as it goes, before the frame), and its queue is
    // safe to post to from any thread.
    wxFrame* frame = &w.frame;
    try {
        workers.push_back(std::async(std::launch::async, [this, frame, run] {
            run->compute();
            frame->CallAfter([this, run] { install(run); });
        }));
    } catch (const std::system_error&) {
        // No thread to be had: the map is made here, as it always was.
        run->compute();
        install(run);
    }
}

void StabilityView::install(const std::shared_ptr<MapRun>& run)
{
    if (run != running)
        return;
    running.reset();
    if (run->failed) {
        reDraw();
        return;
    }
    delete w.StabilityDiagram;
    w.StabilityDiagram = run->map.release();
    mapPoints = run->points;
    ++mapSerial;
    w.stabilityXChoice = run->ax;
    w.stabilityYChoice = run->ay;
    mapX = run->mapX;
    mapY = run->mapY;
    xName = run->xName;
    yName = run->yName;
    // Elements moved or renamed while the map was made: its axes follow
    // them as a shown map's do.
    followMapAxes();
    w.stabilityDiagramOutdated = w.evaluation.serial() != run->evaluation;
    reDraw();
}

void StabilityView::followMapAxes()
{
    // The map's axes follow their elements by name, as the lists' do, so
    // that a click still sets the parameters it was made for; an element
    // gone leaves the axis naming nothing, and clicks are refused.
    auto position = [this](const Named& n) {
        for (int k = 0; w.Path && !n.element.empty() && k < w.Path->getElements(); ++k)
            if (w.Path->getElement(static_cast<unsigned int>(k))->getName() == n.element)
                return Axis(k, n.parameter);
        return Axis(-1, -1);
    };
    if (mapX.element.empty())
        return;
    w.stabilityXChoice = position(mapX);
    w.stabilityYChoice = position(mapY);
    // A rename changes the texts the map was made for, not its parameters.
    if (w.stabilityXChoice.elementId >= 0)
        xName = axisText(w.stabilityXChoice);
    if (w.stabilityYChoice.elementId >= 0)
        yName = axisText(w.stabilityYChoice);
}

void StabilityView::supersede()
{
    // A Keep brings the run back when it ends: it must go on.
    if (running && keeping == 0)
        running->cancelled = true;
    running.reset();
}

void StabilityView::dropMap()
{
    supersede();
    delete w.StabilityDiagram;
    w.StabilityDiagram = nullptr;
    ++mapSerial;
    updateReadout();
}

std::optional<std::pair<double, double>> StabilityView::currentValues() const
{
    if (!w.viewOptions.markCurrentValues || !w.StabilityDiagram || !w.Path)
        return std::nullopt;
    const double* px = axisParameter(w.Path, w.stabilityXChoice);
    const double* py = axisParameter(w.Path, w.stabilityYChoice);
    if (!px || !py || axisText(w.stabilityXChoice) != xName
        || axisText(w.stabilityYChoice) != yName)
        return std::nullopt;
    return std::make_pair(*px, *py);
}

std::optional<wxPoint> StabilityView::currentValuesPoint(const diagram::Layout& l) const
{
    const std::optional<std::pair<double, double>> values = currentValues();
    if (!values)
        return std::nullopt;
    const Stability& map = *w.StabilityDiagram;
    const double fx = (values->first - map.getXValue(0.0))
                      / (map.getXValue(1.0) - map.getXValue(0.0));
    const double fy = (values->second - map.getYValue(0.0))
                      / (map.getYValue(1.0) - map.getYValue(0.0));
    // Outside the map, or a sweep of no width (not a number): no cross.
    if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0))
        return std::nullopt;
    return wxPoint(diagram::framePixel(fx, l.x0 - 1, l.x1), diagram::framePixel(fy, l.y0 - 1, l.y1));
}

std::optional<std::pair<double, double>> StabilityView::fractionsAt(int x, int y) const
{
    // A picture laid out for another size than the panel's would put the
    // point elsewhere than the user sees it; the next paint lays it out anew.
    if (!w.StabilityDiagram || !layout || layoutSize != w.stabilityDiagramPanel->GetClientSize())
        return std::nullopt;
    const double fx = diagram::frameFraction(x, layout->x0 - 1, layout->x1);
    const double fy = diagram::frameFraction(y, layout->y0 - 1, layout->y1);
    if (std::isnan(fx) || std::isnan(fy))
        return std::nullopt;
    return std::make_pair(fx, fy);
}

bool StabilityView::click(int x, int y)
{
    if (!w.Path)
        return false;
    const std::optional<std::pair<double, double>> f = fractionsAt(x, y);
    if (!f)
        return false;
    // The map's axes are positions in the path; after elements were removed,
    // added or moved they may name nothing or another parameter. Both are
    // resolved before anything is written, so a refused click changes
    // nothing at all.
    double* px = axisParameter(w.Path, w.stabilityXChoice);
    double* py = axisParameter(w.Path, w.stabilityYChoice);
    if (!px || !py || px == py || axisText(w.stabilityXChoice) != xName
        || axisText(w.stabilityYChoice) != yName)
        return false;
    *px = w.StabilityDiagram->getXValue(f->first);
    *py = w.StabilityDiagram->getYValue(f->second);
    return true;
}

bool StabilityView::updateReadout()
{
    std::string line;
    const std::optional<std::pair<double, double>> f =
        mouse ? fractionsAt(mouse->x, mouse->y) : std::nullopt;
    if (f) {
        Stability& map = *w.StabilityDiagram;
        // After the path changed the axes may name another parameter: the
        // readout then keeps the names the map was made for, without units.
        auto unit = [this](const Axis& axis, const wxString& madeFor) {
            if (madeFor.empty() || axisText(axis) != madeFor)
                return std::string();
            return w.Path->getElement(static_cast<unsigned int>(axis.elementId))
                ->getParameterUnit(axis.parameterId);
        };
        // Two more digits than the labels need to tell the ends apart.
        const double x = map.getXValue(f->first);
        const double y = map.getYValue(f->second);
        const int digits = std::max(diagram::labelDigits(map.getXValue(0.0), map.getXValue(1.0)),
                                    diagram::labelDigits(map.getYValue(0.0), map.getYValue(1.0)))
                           + 2;
        const bool stable = map.getResult(diagram::nearestCell(f->first, mapPoints),
                                          diagram::nearestCell(f->second, mapPoints));
        line = diagram::readout({std::string(xName.utf8_str()), x, unit(w.stabilityXChoice, xName)},
                                {std::string(yName.utf8_str()), y, unit(w.stabilityYChoice, yName)},
                                stable, digits);
    }
    if (line.empty())
        line = axisNote;
    if (line == readout)
        return false;
    readout = std::move(line);
    return true;
}

void StabilityView::hover(int x, int y)
{
    mouse = wxPoint(x, y);
    if (updateReadout())
        w.stabilityDiagramPanel->Refresh(false);
}

void StabilityView::leave()
{
    mouse.reset();
    if (updateReadout())
        w.stabilityDiagramPanel->Refresh(false);
}

bool StabilityView::stale() const
{
    return w.StabilityDiagramBitmap
           && w.StabilityDiagramBitmap->GetSize() != w.stabilityDiagramPanel->GetClientSize();
}

void StabilityView::paint()
{
    wxPaintDC dc(w.stabilityDiagramPanel);
    if (w.StabilityDiagramBitmap
        && w.StabilityDiagramBitmap->GetSize() != w.stabilityDiagramPanel->GetClientSize()) {
        delete w.StabilityDiagramBitmap;
        w.StabilityDiagramBitmap = nullptr;
    }
    if (!w.StabilityDiagramBitmap)
        reDraw();
    if (!w.StabilityDiagramBitmap)
        return;
    dc.DrawBitmap(*w.StabilityDiagramBitmap, 0, 0);
    if (readout.empty() || !layout)
        return;
    // In the strip under the frame, as over the beam plot: clear of the map
    // wherever the mouse is. It covers the x labels only while it shows.
    dc.SetFont(*wxSWISS_FONT);
    const wxString line = wxString::FromUTF8(readout.c_str());
    const wxSize extent = dc.GetTextExtent(line);
    const int x = std::max(0, (layoutSize.x - extent.x) / 2);
    const int y = layout->y1 + 3;
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x - 4, y, extent.x + 8, extent.y);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.DrawText(line, x, y);
}

std::optional<Setup::Diagram> StabilityView::chosenAxes() const
{
    const int x = w.StabilityXChoice->GetSelection();
    const int y = w.StabilityYChoice->GetSelection();
    if (x == wxNOT_FOUND || y == wxNOT_FOUND || static_cast<std::size_t>(x) >= w.stabilityAxesX.size()
        || static_cast<std::size_t>(y) >= w.stabilityAxesY.size())
        return std::nullopt;
    const Axis ax = w.stabilityAxesX[static_cast<std::size_t>(x)];
    const Axis ay = w.stabilityAxesY[static_cast<std::size_t>(y)];
    if (!axisParameter(w.Path, ax) || !axisParameter(w.Path, ay))
        return std::nullopt;
    auto axis = [this](const Axis& a, const SweepWidthCtrl* range) {
        MatrixGenerator* element = w.Path->getElement(static_cast<unsigned int>(a.elementId));
        return Setup::Axis{element->getName(), element->getParameterName(a.parameterId),
                           range->GetValue()};
    };
    return Setup::Diagram{axis(ax, w.StabilityXRange), axis(ay, w.StabilityYRange)};
}

void StabilityView::chooseAxes(const std::optional<Setup::Diagram>& axes)
{
    clearAxisNote();
    w.StabilityXChoice->SetSelection(wxNOT_FOUND);
    w.StabilityYChoice->SetSelection(wxNOT_FOUND);
    populateChoices();
    if (!axes || !w.Path)
        return;
    auto find = [this](const std::vector<Axis>& list, const Setup::Axis& wanted) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            MatrixGenerator* e = w.Path->getElement(static_cast<unsigned int>(list[k].elementId));
            if (e && e->getName() == wanted.element
                && e->getParameterName(list[k].parameterId) == wanted.parameter)
                return static_cast<int>(k);
        }
        return static_cast<int>(wxNOT_FOUND);
    };
    // A file's width comes back exactly; one that no sweep can have
    // (negative, not finite) becomes 0.
    if (!w.StabilityXRange->SetValue(axes->x.width))
        w.StabilityXRange->SetValue(0.0);
    if (!w.StabilityYRange->SetValue(axes->y.width))
        w.StabilityYRange->SetValue(0.0);
    const int x = find(w.stabilityAxesX, axes->x);
    if (x == wxNOT_FOUND)
        return;
    w.StabilityXChoice->SetSelection(x);
    populateChoices();  // the x axis leaves the y list
    const int y = find(w.stabilityAxesY, axes->y);
    if (y == wxNOT_FOUND)
        return;
    w.StabilityYChoice->SetSelection(y);
    populateChoices();
}

void StabilityView::elementRenamed(const std::string& from, const std::string& to)
{
    for (std::vector<Named>* named : {&namedX, &namedY})
        for (Named& n : *named)
            if (n.element == from)
                n.element = to;
    for (Named* n : {&mapX, &mapY})
        if (n->element == from)
            n->element = to;
    if (running)
        for (Named* n : {&running->mapX, &running->mapY})
            if (n->element == from)
                n->element = to;
}

void StabilityView::clearAxisNote()
{
    if (axisNote.empty())
        return;
    axisNote.clear();
    for (wxChoice* choice : {w.StabilityXChoice, w.StabilityYChoice})
        choice->UnsetToolTip();
    if (updateReadout())
        w.stabilityDiagramPanel->Refresh(false);
}
