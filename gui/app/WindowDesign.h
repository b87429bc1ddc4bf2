// The design the window shows: what its controls hold, as a Setup, and a
// Setup shown in them as typing it would show it. The description, which no
// control shows, is kept here beside them.
#ifndef QUON_GUI_APP_WINDOWDESIGN_H
#define QUON_GUI_APP_WINDOWDESIGN_H

#include <wx/string.h>

#include <string>

#include "lib/design/setup.h"

struct WindowParts;
class CavityView;
class ElementEditor;
class StabilityView;

class WindowDesign {
public:
    WindowDesign(WindowParts& parts, CavityView& cavity, StabilityView& stability,
                 ElementEditor& editor);

    // What the window shows, as a design.
    Setup snapshot() const;
    // Shows `setup` in the window as typing it would; false, with the
    // window left as it was, when the design cannot be built.
    bool apply(const Setup& setup, wxString* message);

    const std::string& description() const { return text; }
    void setDescription(std::string description) { text = std::move(description); }

private:
    WindowParts& w;
    CavityView& cavity;
    StabilityView& stability;
    ElementEditor& editor;
    std::string text;
};

#endif  // QUON_GUI_APP_WINDOWDESIGN_H
