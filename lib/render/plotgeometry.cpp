#include "lib/render/plotgeometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace plotgeometry {

Ranges plotRanges(double zFirst, double pathLength, double wMin, double wMax)
{
    double zA = zFirst;
    double zB = pathLength;
    double wlo = wMin;
    double whi = wMax;
    if (zB == zA) {
        zB = zB - 0.5;
        zA = zB + 1.0;
    }
    if (wlo == whi) {
        wlo = wlo - 0.5;
        whi = wlo + 1.0;
    }
    if (wlo > whi)
        std::swap(wlo, whi);
    if (zB > zA)
        std::swap(zA, zB);
    return Ranges{zB, zA, wlo, whi};
}

std::string rangeLabel(double value)
{
    // to_chars with the general format and a precision is printf's "%.2g"
    // without the locale; "%G" differs from it only in upper case.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 2);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text + " mm";
}

Frame plotFrame(int bitmapWidth, int bitmapHeight, int wLabelWidth, int labelHeight)
{
    const int left = wLabelWidth + 5;
    const int bottom = labelHeight + 2;
    return Frame{left, 5, bitmapWidth - left - 5, bitmapHeight - 5 - bottom};
}

Mapping::Mapping(const Ranges& ranges, const Frame& frame)
    : r(ranges), left(frame.left), top(frame.top), width(frame.width), height(frame.height)
{
}

double Mapping::x(double z) const
{
    return left + width * (z - r.zlo) / (r.zhi - r.zlo);
}

double Mapping::y(double w) const
{
    return top + height - height * (w - r.wlo) / (r.whi - r.wlo);
}

bool toPixel(double coordinate, int& pixel)
{
    // The negated comparison is also true for not-a-number.
    if (!(std::fabs(coordinate) <= pixelLimit))
        return false;
    pixel = static_cast<int>(coordinate);
    return true;
}

namespace {

// Cuts the segment (x0, y0)-(x1, y1) to the square of the safe pixel range
// (Liang-Barsky); false when no part of it lies inside. The ends must be
// finite.
bool clipToSafeRange(double& x0, double& y0, double& x1, double& y1)
{
    // The differences of two huge finite ends can overflow; halving
    // everything is exact and keeps them finite.
    double scale = 1.0;
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        scale = 0.5;
    const double ax = x0 * scale;
    const double ay = y0 * scale;
    const double dx = x1 * scale - ax;
    const double dy = y1 * scale - ay;
    const double limit = pixelLimit * scale;

    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax + limit, limit - ax, ay + limit, limit - ay};
    double t0 = 0.0;
    double t1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Rounding may leave a cut end a hair outside the range: clamp it back.
    auto place = [scale](double base, double delta, double t) {
        return std::clamp((base + t * delta) / scale, -pixelLimit, pixelLimit);
    };
    if (t0 > 0.0) {
        x0 = place(ax, dx, t0);
        y0 = place(ay, dy, t0);
    }
    if (t1 < 1.0) {
        x1 = place(ax, dx, t1);
        y1 = place(ay, dy, t1);
    }
    return true;
}

// Builds a polyline point by point. Within a run of points in one pixel
// column the segments cover exactly the pixels between the run's lowest and
// highest point, so only the run's first point, its two extremes (in the
// order they occur) and its last point are kept; they draw the same.
// Repeated points draw nothing more and go as well.
class ColumnMerger {
public:
    void start(Polyline& line)
    {
        out = &line;
        count = 0;
    }

    void add(const Point& p)
    {
        if (count > 0 && p.x == first.x) {
            ++count;
            last = p;
            if (p.y < low.y) {
                low = p;
                lowAt = count;
            }
            if (p.y > high.y) {
                high = p;
                highAt = count;
            }
            return;
        }
        flush();
        first = last = low = high = p;
        count = 1;
        lowAt = highAt = 1;
    }

    // Ends the polyline; a segment of zero length still marks its pixel.
    void finish()
    {
        flush();
        if (out->size() == 1)
            out->push_back(out->front());
    }

private:
    void flush()
    {
        if (count == 0)
            return;
        emit(first);
        emit(lowAt <= highAt ? low : high);
        emit(lowAt <= highAt ? high : low);
        emit(last);
        count = 0;
    }

    void emit(const Point& p)
    {
        if (out->empty() || out->back() != p)
            out->push_back(p);
    }

    Polyline* out = nullptr;
    std::size_t count = 0;
    Point first{};
    Point last{};
    Point low{};
    Point high{};
    std::size_t lowAt = 0;
    std::size_t highAt = 0;
};

bool inSafeRange(double coordinate)
{
    return std::fabs(coordinate) <= pixelLimit;
}

}  // namespace

std::vector<Polyline> curve(const double* z, const double* w, std::size_t n,
                            const Mapping& mapping)
{
    std::vector<Polyline> polylines;
    if (n < 2)
        return polylines;
    ColumnMerger merger;
    bool drawing = false;  // a polyline is open and ends at `end`
    Point end{};
    auto finish = [&]() {
        if (drawing)
            merger.finish();
        drawing = false;
    };

    double px = mapping.x(z[0]);
    double py = mapping.y(w[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const double qx = mapping.x(z[i]);
        const double qy = mapping.y(w[i]);
        double ax = px;
        double ay = py;
        double bx = qx;
        double by = qy;
        px = qx;
        py = qy;
        // Every segment of an ordinary beam lies inside the range and goes
        // straight through; only the others are cut.
        const bool inside = inSafeRange(ax) && inSafeRange(ay) && inSafeRange(bx) && inSafeRange(by);
        if (!inside
            && !(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)
                 && clipToSafeRange(ax, ay, bx, by))) {
            finish();
            continue;
        }
        Point a{};
        Point b{};
        // Cannot fail after the cut; checked all the same, since a
        // coordinate outside the range must never reach the context.
        if (!(toPixel(ax, a.x) && toPixel(ay, a.y) && toPixel(bx, b.x) && toPixel(by, b.y))) {
            finish();
            continue;
        }
        if (!drawing || end != a) {
            finish();
            polylines.emplace_back();
            merger.start(polylines.back());
            merger.add(a);
            drawing = true;
        }
        merger.add(b);
        end = b;
    }
    finish();
    return polylines;
}

}  // namespace plotgeometry
