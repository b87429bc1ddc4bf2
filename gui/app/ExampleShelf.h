// The example designs shipped with the program: where they are, and which
// there are. Installed, they lie in share/quon/examples beside the
// program's bin folder; run from a build tree, in the source tree's
// examples folder.
#ifndef QUON_GUI_APP_EXAMPLESHELF_H
#define QUON_GUI_APP_EXAMPLESHELF_H

#include <wx/arrstr.h>
#include <wx/string.h>

class ExampleShelf {
public:
    // The folder holding the examples; empty when there is none.
    static wxString folder();
    // The example files (*.quon) in name order, as full paths.
    static wxArrayString files();
    // How the menu names an example: its file name without ".quon".
    static wxString title(const wxString& file);
};

#endif  // QUON_GUI_APP_EXAMPLESHELF_H
