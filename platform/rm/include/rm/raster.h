#pragma once
// The rasterizer under the viewport: covers triangles pixel by pixel with their depth and
// barycentric weights, and packs shaded colours into device pixels. Plain C++ and glm, so it is
// tested without any object of the layer.

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rm::raster {

struct PixelRect {
    int x0, y0, x1, y1; // half-open
};

struct ScreenVertex {
    double x, y, depth;
};

// Calls plot(x, y, depth, wa, wb, wc) for every pixel whose centre lies inside the triangle,
// with the barycentric weights of a, b and c. Shared edges belong to exactly one triangle.
template <class Plot>
void Rasterize(const ScreenVertex& a, ScreenVertex b, ScreenVertex c, const PixelRect& clip, Plot&& plot) {
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || !std::isfinite(area))
        return;
    bool swapped = area < 0;
    if (swapped) {
        std::swap(b, c);
        area = -area;
    }
    int x0 = std::max(clip.x0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(clip.x1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + 1);
    int y0 = std::max(clip.y0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(clip.y1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + 1);
    if (x0 >= x1 || y0 >= y1)
        return;
    struct Edge {
        double A, B, C;
        bool tieIn;
        double At(double px, double py) const { return A * px + B * py + C; }
    };
    auto edge = [](const ScreenVertex& p, const ScreenVertex& q) {
        Edge e;
        e.A = -(q.y - p.y);
        e.B = q.x - p.x;
        e.C = -(e.A * p.x + e.B * p.y);
        e.tieIn = e.A > 0 || (e.A == 0 && e.B > 0);
        return e;
    };
    const Edge ea = edge(b, c), eb = edge(c, a), ec = edge(a, b); // opposite a, b, c
    const double inv = 1.0 / area;
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
        double px = x0 + 0.5;
        double wa = ea.At(px, py), wb = eb.At(px, py), wc = ec.At(px, py);
        for (int x = x0; x < x1; ++x, wa += ea.A, wb += eb.A, wc += ec.A) {
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            if ((wa == 0 && !ea.tieIn) || (wb == 0 && !eb.tieIn) || (wc == 0 && !ec.tieIn))
                continue;
            double la = wa * inv, lb = wb * inv, lc = wc * inv;
            double depth = la * a.depth + lb * b.depth + lc * c.depth;
            if (swapped)
                plot(x, y, depth, la, lc, lb);
            else
                plot(x, y, depth, la, lb, lc);
        }
    }
}

// An opaque 0xAARRGGBB pixel of colour c (each channel 0..1, clamped), quantized to `shades`
// levels per channel when fewer than 256.
uint32_t Pack(glm::vec3 c, uint32_t shades);

} // namespace rm::raster
