// The extent of a text as FigureWriter sets it, so that composers can keep
// labels clear of each other without a drawing surface of their own.
// Units: points.
#ifndef QUON_LIB_RENDER_TEXTMEASURE_H
#define QUON_LIB_RENDER_TEXTMEASURE_H

#include <string>

class TextMeasure {
public:
    struct Extent {
        double width = 0.0;    // advance of the whole text
        double ascent = 0.0;   // of the face, above the baseline
        double descent = 0.0;  // of the face, below the baseline
        double height() const { return ascent + descent; }
    };
    static Extent measure(const std::string& text, double size);

    // The face every figure's texts are set in.
    static const char* family();
};

#endif  // QUON_LIB_RENDER_TEXTMEASURE_H
