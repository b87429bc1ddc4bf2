#include <wx/wx.h>

#include <cstring>
#include <iostream>

#include "gui/app/MainWindow.h"

// The application object: it only brings up the main window; the event loop
// then runs until that window is closed.
class Quon : public wxApp {
public:
    bool OnInit() override;
};

wxIMPLEMENT_APP_NO_MAIN(Quon);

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

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they work in a terminal
    // without a display, and are never taken for a file to open.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "Usage: quon [FILE]\n"
                     "Gaussian beams in paraxial optical systems: the window.\n"
                     "FILE, a setup (.quon), is opened at start; without it the window starts empty.\n"
                     "  -h, --help   show this text and exit\n"
                     "  --version    show the version and exit\n"
                     "The command line and scripts have quon-cli and the Python module quon.\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "quon " << QUON_VERSION << "\n";
        return 0;
    }
    return wxEntry(argc, argv);
}
