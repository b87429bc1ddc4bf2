// The window's menu bar: File (with the recent files and the examples), Edit,
// View, Tools, Help and Debug, each item with the identifier its handler is
// bound to.
#ifndef QUON_GUI_APP_MENUBAR_H
#define QUON_GUI_APP_MENUBAR_H

#include <wx/arrstr.h>

class wxMenu;
class wxMenuBar;

class MenuBar {
public:
    // A new bar for the frame to own; `examples` titles the Open Example
    // items in order (at most MenuIds::maxExamples), and `recent` is set to
    // the Open Recent submenu, which the recent-files list fills.
    static wxMenuBar* make(const wxArrayString& examples, wxMenu*& recent);
};

#endif  // QUON_GUI_APP_MENUBAR_H
