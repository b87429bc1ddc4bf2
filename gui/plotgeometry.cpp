#include "gui/plotgeometry.h"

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

// Within a run of points in one pixel column the segments cover exactly the
// pixels between the run's lowest and highest point, so the run's first
// point, its two extremes (in the order they occur) and its last point draw
// the same. Repeated points draw nothing more and go as well.
Polyline mergeColumns(const Polyline& points)
{
    Polyline out;
    out.reserve(points.size());
    auto add = [&out](const Point& point) {
        if (out.empty() || out.back() != point)
            out.push_back(point);
    };
    std::size_t i = 0;
    while (i < points.size()) {
        std::size_t j = i;
        while (j + 1 < points.size() && points[j + 1].x == points[i].x)
            ++j;
        std::size_t lowest = i;
        std::size_t highest = i;
        for (std::size_t k = i + 1; k <= j; ++k) {
            if (points[k].y < points[lowest].y)
                lowest = k;
            if (points[k].y > points[highest].y)
                highest = k;
        }
        add(points[i]);
        add(points[std::min(lowest, highest)]);
        add(points[std::max(lowest, highest)]);
        add(points[j]);
        i = j + 1;
    }
    // A segment of zero length still marks its pixel.
    if (out.size() == 1)
        out.push_back(out.front());
    return out;
}

}  // namespace

std::vector<Polyline> curve(const double* z, const double* w, std::size_t n,
                            const Mapping& mapping)
{
    std::vector<Polyline> polylines;
    Polyline current;
    auto finish = [&]() {
        if (current.size() >= 2)
            polylines.push_back(mergeColumns(current));
        current.clear();
    };
    if (n < 2)
        return polylines;

    double px = mapping.x(z[0]);
    double py = mapping.y(w[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const double qx = mapping.x(z[i]);
        const double qy = mapping.y(w[i]);
        double ax = px;
        double ay = py;
        double bx = qx;
        double by = qy;
        if (std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by)
            && clipToSafeRange(ax, ay, bx, by)) {
            Point a{};
            Point b{};
            // Cannot fail after the cut; checked all the same, since a
            // coordinate outside the range must never reach the context.
            if (toPixel(ax, a.x) && toPixel(ay, a.y) && toPixel(bx, b.x) && toPixel(by, b.y)) {
                if (current.empty() || current.back() != a) {
                    finish();
                    current.push_back(a);
                }
                current.push_back(b);
            } else {
                finish();
            }
        } else {
            finish();
        }
        px = qx;
        py = qy;
    }
    finish();
    return polylines;
}

}  // namespace plotgeometry
