// The optional overlays of the View menu, remembered across runs in the
// user's configuration ("/View/..." entries). All are off by default, so
// that the pictures stay as they are unless the user asks for more.
#ifndef QUON_GUI_APP_VIEWOPTIONS_H
#define QUON_GUI_APP_VIEWOPTIONS_H

class ViewOptions {
public:
    bool showLegend = false;          // x red, y green, in a corner of the beam plot
    bool markCurrentValues = false;   // a cross at the current values in the diagram
    bool showElementPositions = false;  // grey lines and names at the elements in the beam plot
    bool axesWithTicks = false;       // the beam plot drawn as the figure for print (lib/render)

    // The options stored by the last run; defaults where nothing is stored.
    static ViewOptions load();
    // Stores the options at once, so a crash later loses nothing.
    void save() const;
};

#endif  // QUON_GUI_APP_VIEWOPTIONS_H
