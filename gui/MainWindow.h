// The program's one top-level window: every control, the menu bar, the
// sizer layout and the event wiring, plus the model objects the handlers
// work on.
#ifndef QUON_GUI_MAINWINDOW_H
#define QUON_GUI_MAINWINDOW_H

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>

#include <utility>
#include <optional>
#include <vector>

class BeamPath;
class MatrixGenerator;
class Propagation;
class Stability;

class MainWindow : public wxFrame {
public:
    // One selectable axis of the stability diagram: a parameter of an
    // element of the beam path. (-1, -1) stands for no axis.
    struct stabilityAxis {
        int elementId;
        int parameterId;

        stabilityAxis() : elementId(-1), parameterId(-1) {}
        stabilityAxis(int element, int parameter)
            : elementId(element), parameterId(parameter) {}
        stabilityAxis(const stabilityAxis& other) = default;
        stabilityAxis& operator=(const stabilityAxis& other) = default;

        bool operator==(const stabilityAxis& other) const
        {
            return elementId == other.elementId && parameterId == other.parameterId;
        }
    };

    // The frame always gets the default frame style: the window relies on
    // its resize border and close box, so `style` is ignored.
    MainWindow(wxWindow* parent, int id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_FRAME_STYLE);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

private:
    // GUI tests read the model behind the controls through this class only.
    friend class MainWindowTestAccess;

    void set_properties();
    void do_layout();

    void refreshElementList();
    void refreshElementDataTable();
    // The table's rows for CurrentMatrix (none when it is null), remembering
    // the Value texts written, so that a write-back can tell them from edits.
    void fillElementDataTable();
    // Stores the Value cells the user has changed into CurrentMatrix; a cell
    // still showing the text the program wrote leaves the exact value alone.
    void writeBackElementData();
    void insertListEntry(MatrixGenerator* element, int position);
    // Value texts as last written per table row, and whether the user has
    // edited that row's Value cell since.
    std::vector<wxString> elementValueTexts;
    std::vector<bool> elementValueEdited;
    void testStability();
    void plotBeam();
    void rePlotBeam();
    // The size of the beam plot bitmap: the panel's client size, at least
    // one pixel each way, since a bitmap cannot be empty.
    wxSize beamPlotSize() const;
    // Draws the picture of the current samples, or the message that says
    // why there is none, into BeamPlotBitmap.
    void composeBeamPlot();
    // What plotBeam last read. While testStability writes its result fields
    // each write re-enters plotBeam with the path unchanged; a run whose
    // inputs equal those of the run before it in the same testStability
    // would sample the same beam and compose the same picture, so it only
    // traces and asks for the repaint.
    struct BeamPlotInputs {
        double lambda = 0.0;
        bool stable = false;
        bool degenerate = false;
        int configuration = -1;
        bool initialBeam = false;
        double rx = 0.0;
        double wx = 0.0;
        double ry = 0.0;
        double wy = 0.0;

        bool operator==(const BeamPlotInputs& other) const;
    };
    bool beamPlotPathSettled = false;  // inside testStability, after its stability test
    std::optional<BeamPlotInputs> settledBeamPlotInputs;  // of the last run in this testStability
    bool beamPlotUnchanged = false;    // the running plotBeam reuses the last picture
    // Every text the last rePlotBeam drew, with its position: message lines,
    // range labels, the end-mirror sentence. GUI tests read them.
    std::vector<std::pair<wxString, wxPoint>> beamPlotTexts;
    void populateStabilityChoice();
    void reDrawStabilityDiagram();
    void calculateStabilityDiagram();
    void dirtyStabilityDiagram();
    // "element -> parameter" for an axis of Path; empty when Path has no
    // such element or the element no such parameter.
    wxString stabilityAxisText(const stabilityAxis& axis) const;
    // The parameter an axis names in `path`, or null when it is missing.
    static double* stabilityAxisParameter(const BeamPath* path, const stabilityAxis& axis);
    // Whether both axis lists are what a rebuild from Path would give them.
    bool stabilityAxesFollowPath() const;
    // The red marks of the current map in the plot area, from a picture
    // made once per map and area.
    void drawStabilityMarks(wxDC& dc, const wxRect& area, const wxSize& bitmapSize);
    // Changes whenever StabilityDiagram is replaced or dropped.
    unsigned stabilityMapSerial = 0;
    unsigned stabilityMarksSerial = 0;
    wxRect stabilityMarksArea;
    wxSize stabilityMarksBitmapSize;
    wxBitmap stabilityMarks;
    // The axis texts the current map was computed for: a click writes only
    // when the remembered axes still name these parameters.
    wxString stabilityXName;
    wxString stabilityYName;
    // What the picture in StabilityDiagramBitmap was composed from.
    wxString stabilityPictureKey;
    // Every text the last reDrawStabilityDiagram drew, with its position.
    // GUI tests read them.
    std::vector<std::pair<wxString, wxPoint>> stabilityDiagramTexts;

    // Model. Every pointer except CurrentMatrix owns its object and is null
    // when absent.
    // The initialisers only keep a handler that might fire while the
    // controls are being created from seeing garbage; the constructor sets
    // the real start values once the controls exist.
    wxBitmap* StabilityDiagramBitmap = nullptr;
    wxBitmap* BeamPlotBitmap = nullptr;
    BeamPath* Path = nullptr;
    MatrixGenerator* CurrentMatrix = nullptr;  // element shown in the table; owned by Path
    Propagation* BeamPropagation = nullptr;
    Stability* StabilityDiagram = nullptr;
    bool writingElement = false;
    bool stablePath = false;
    bool degeneratePath = false;
    bool populatingStability = false;
    bool stabilityDiagramOutdated = false;
    std::vector<stabilityAxis> stabilityAxesX;
    std::vector<stabilityAxis> stabilityAxesY;
    stabilityAxis stabilityXChoice;
    stabilityAxis stabilityYChoice;

protected:
    wxMenuBar* frame_1_menubar;
    wxStaticText* label_3;
    wxPanel* beamPlotPanel;
    wxStaticText* label_4;
    wxListBox* elementList;
    wxButton* AddButton;
    wxButton* RemoveButton;
    wxButton* UpButton;
    wxButton* DownButton;
    wxStaticText* label_5;
    wxGrid* elementDataTable;
    wxStaticText* label_11;
    wxRadioBox* ConfigurationChoice;
    wxPanel* panel_2;
    wxStaticText* label_8;
    wxTextCtrl* WavelengthText;
    wxStaticText* label_17;
    wxStaticText* label_15;
    wxStaticText* label_16;
    wxStaticText* label_9;
    wxTextCtrl* InnitialWXText;
    wxTextCtrl* InnitialWYText;
    wxStaticText* label_10;
    wxTextCtrl* InnitialRXText;
    wxTextCtrl* InnitialRYText;
    wxStaticText* label_2;
    wxTextCtrl* textSystemMatrixAX;
    wxTextCtrl* textSystemMatrixBX;
    wxTextCtrl* textSystemMatrixCX;
    wxTextCtrl* textSystemMatrixDX;
    wxTextCtrl* textSystemMatrixAY;
    wxTextCtrl* textSystemMatrixBY;
    wxTextCtrl* textSystemMatrixCY;
    wxTextCtrl* textSystemMatrixDY;
    wxStaticText* label_12;
    wxPanel* stabilityDiagramPanel;
    wxStaticText* label_6;
    wxChoice* StabilityXChoice;
    wxStaticText* label_13;
    wxSpinCtrl* StabilityXRange;
    wxStaticText* label_7;
    wxChoice* StabilityYChoice;
    wxStaticText* label_14;
    wxSpinCtrl* StabilityYRange;
    wxButton* generateStabilityButton;

    wxDECLARE_EVENT_TABLE();

public:
    virtual void addElement(wxCommandEvent& event);
    virtual void removeElement(wxCommandEvent& event);
    virtual void elementSelected(wxCommandEvent& event);
    virtual void elementDataChanged(wxGridEvent& event);
    virtual void configurationChanged(wxCommandEvent& event);
    virtual void stabilityAxisSelected(wxCommandEvent& event);
    virtual void generateStabilityDiagram(wxCommandEvent& event);
    virtual void saveImage(wxCommandEvent& event);
    virtual void saveData(wxCommandEvent& event);
    virtual void exitProgram(wxCommandEvent& event);
    virtual void refreshPlots(wxCommandEvent& event);
    virtual void preferences(wxCommandEvent& event);
    virtual void manual(wxCommandEvent& event);
    virtual void about(wxCommandEvent& event);
    virtual void writeBpath(wxCommandEvent& event);
    virtual void saveSetup(wxCommandEvent& event);
    virtual void whatIsThis(wxCommandEvent& event);
    virtual void checkWavelength(wxCommandEvent& event);
    virtual void elementUp(wxCommandEvent& event);
    virtual void elementDown(wxCommandEvent& event);
    virtual void checkInitBeam(wxCommandEvent& event);
    virtual void rePaint(wxPaintEvent& event);
    virtual void windowClicked(wxMouseEvent& event);
};

#endif // QUON_GUI_MAINWINDOW_H
