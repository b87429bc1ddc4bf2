#include <wx/wx.h>

#include "gui/MainWindow.h"
#include "gui/RecoveryCopy.h"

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
    RecoveryCopy::offer(*window);
    // "quon FILE" opens the file; one that cannot be read is reported and
    // the window starts empty.
    if (argc > 1)
        window->openFile(argv[1]);
    return true;
}
