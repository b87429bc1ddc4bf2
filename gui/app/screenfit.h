// The size a top-level window opens at on a given screen: the size it asks
// for where the screen's work area (the screen less its panels and docks)
// holds it, otherwise the largest that fits. Free of the toolkit so that it
// can be checked for any screen without one.
#ifndef QUON_GUI_APP_SCREENFIT_H
#define QUON_GUI_APP_SCREENFIT_H

namespace screenfit {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// Each side of `wanted` no larger than that side of `workArea`; a work area
// that reports no size (0 or less) leaves `wanted` as it is.
Size fit(Size wanted, Size workArea);

}  // namespace screenfit

#endif  // QUON_GUI_APP_SCREENFIT_H
