// The window's menu bar: File (with the recent files and the examples), Edit,
// View, Tools, Help and Debug, each item with the identifier its handler is
// bound to.
#ifndef QUON_GUI_APP_MENUBAR_H
#define QUON_GUI_APP_MENUBAR_H

#include <wx/arrstr.h>

class wxFrame;
class wxMenu;
class wxMenuBar;

class MenuBar {
public:
    // A new bar for the frame to own; `examples` titles the Open Example
    // items in order (at most MenuIds::maxExamples), and `recent` is set to
    // the Open Recent submenu, which the recent-files list fills.
    static wxMenuBar* make(const wxArrayString& examples, wxMenu*& recent);
    // The element list and the property table take Ctrl+N for their own
    // cursor keys before the menu sees it; New must come from anywhere in
    // `frame`.
    static void keepNewReachable(wxFrame& frame);
};

#endif  // QUON_GUI_APP_MENUBAR_H
