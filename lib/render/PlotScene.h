// A picture as plain data: a white canvas of a given size and, in drawing
// order, outlined rectangles, polylines and texts, each with its colour. The
// beam plot is composed as such a scene without the toolkit, so the same
// picture can go to the screen, to an image file or to a vector file, and
// tests can read what it shows without a display.
//
// Coordinates are pixels from the top-left corner, x to the right, y down.
#ifndef QUON_LIB_RENDER_PLOTSCENE_H
#define QUON_LIB_RENDER_PLOTSCENE_H

#include <string>
#include <variant>
#include <vector>

class PlotScene {
public:
    struct Colour {
        unsigned char r = 0, g = 0, b = 0;
        bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
    };
    struct Point {
        int x = 0, y = 0;
    };
    // An outline one pixel wide; the inside is left as it is, unless
    // filled (then in the outline's colour).
    struct Rectangle {
        int x = 0, y = 0, width = 0, height = 0;
        Colour colour;
        bool filled = false;
    };
    // Segments joining consecutive points, one pixel wide.
    struct Polyline {
        std::vector<Point> points;
        Colour colour;
    };
    // UTF-8 text in the plot font; (x, y) is the top-left corner of its box.
    struct Text {
        std::string text;
        int x = 0, y = 0;
        Colour colour;
    };
    using Item = std::variant<Rectangle, Polyline, Text>;

    static constexpr Colour black{0, 0, 0};
    static constexpr Colour white{255, 255, 255};
    static constexpr Colour red{255, 0, 0};
    static constexpr Colour green{0, 255, 0};
    static constexpr Colour grey{128, 128, 128};

    PlotScene(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Item>& items() const { return items_; }

    void add(Item item);
    // The texts in drawing order.
    std::vector<const Text*> texts() const;

private:
    int width_;
    int height_;
    std::vector<Item> items_;
};

#endif  // QUON_LIB_RENDER_PLOTSCENE_H
