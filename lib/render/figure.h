// A picture for print as plain data: a page of a given size and, in drawing
// order, paths, texts and images, all placed with double coordinates so that
// a curve keeps every sample it was made of. The composers of lib/render fill
// it and FigureWriter turns it into an SVG, PDF or PNG file; tests read what
// it shows without drawing it.
//
// Units: points (1/72 inch) from the top-left corner of the page, x to the
// right, y down. A page asked for in pixels takes one point per pixel.
#ifndef QUON_LIB_RENDER_FIGURE_H
#define QUON_LIB_RENDER_FIGURE_H

#include <string>
#include <variant>
#include <vector>

class Figure {
public:
    struct Colour {
        double r = 0.0, g = 0.0, b = 0.0;  // 0 .. 1
    };
    struct Point {
        double x = 0.0, y = 0.0;
    };
    // What an item shows, so that a reader (a test, a front end picking out
    // the curves) finds it without knowing the layout: "curve x", "tick x",
    // "tick label y", "legend", "element", "frame", "title x", "map", ...
    using Role = std::string;

    struct Path {
        std::vector<Point> points;
        Colour colour;
        double lineWidth = 1.0;     // points
        std::vector<double> dash;   // on, off lengths in points; empty: solid
        bool closed = false;
        bool filled = false;        // filled in 'colour' instead of stroked
        Role role;
    };
    enum class Align { start, middle, end };
    enum class Baseline { top, middle, bottom };
    struct Text {
        std::string text;           // UTF-8
        Point at;
        double size = 10.0;         // font size, points
        Align align = Align::start;
        Baseline baseline = Baseline::top;
        bool vertical = false;      // turned a quarter to read upwards
        Colour colour;
        Role role;
    };
    // An RGB raster stretched over a rectangle, each cell a sharp block.
    struct Image {
        Point at;                   // top-left corner
        double width = 0.0, height = 0.0;
        int columns = 0, rows = 0;  // rows from the top
        std::vector<unsigned char> rgb;  // 3 bytes per cell, row after row
        Role role;
    };
    using Item = std::variant<Path, Text, Image>;

    Figure(double width, double height);

    double width() const { return width_; }
    double height() const { return height_; }
    const std::vector<Item>& items() const { return items_; }

    void add(Item item);

    // The items of one role, in drawing order.
    std::vector<const Path*> paths(const Role& role) const;
    std::vector<const Text*> texts(const Role& role) const;

private:
    double width_;
    double height_;
    std::vector<Item> items_;
};

#endif  // QUON_LIB_RENDER_FIGURE_H
