#include <wx/wx.h>

#include "gui/MainWindow.h"

// The application object: it only brings up the main window; the event loop
// then runs until that window is closed.
class Quon : public wxApp {
public:
    bool OnInit() override;
};

wxIMPLEMENT_APP(Quon);

bool Quon::OnInit()
{
    wxInitAllImageHandlers();
    // The window sets its own title and size.
    MainWindow* window = new MainWindow(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                        wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    SetTopWindow(window);
    window->Show(true);
    // "quon FILE" opens the file; one that cannot be read is reported and
    // the window starts empty.
    window->start(argc > 1 ? argv[1] : wxString());
    return true;
}
