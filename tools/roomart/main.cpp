// Draws 3dbackgnd.bmp: the room the marker moves in, seen from the program's camera, so the
// marker's whole range reads as the inside of the room. The corners are projected with the
// retained-mode viewport itself, so the picture and the 3-D view agree.
//
// usage: roomart <output.bmp>

#include "rm/d3drm.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <functional>

namespace {

using ole::ComPtr;

constexpr int kSize = 300;

// The marker's range in scene units with room for the marker itself.
constexpr float kMargin = 0.08f;
constexpr float kFloor = -0.86f - kMargin, kCeiling = 1.42f + kMargin; // scene x: down .. up
constexpr float kRight = -1.14f - kMargin, kLeft = 1.1f + kMargin;     // scene y: right .. left
constexpr float kBack = 1.0f + kMargin;                                // scene z: the far wall
constexpr float kNear = -1.85f; // the walls reach just in front of the camera's front plane

struct View {
    ComPtr<IDirect3DRM> rm;
    ComPtr<IDirect3DRMFrame> scene, camera;
    ComPtr<IDirectDrawClipper> clipper;
    ComPtr<IDirect3DRMDevice> device;
    ComPtr<IDirect3DRMViewport> viewport;

    bool Make() {
        return SUCCEEDED(Direct3DRMCreate(rm.put())) && SUCCEEDED(rm->CreateFrame(nullptr, scene.put())) &&
               SUCCEEDED(rm->CreateFrame(scene.get(), camera.put())) &&
               SUCCEEDED(camera->SetPosition(scene.get(), 0, 0, -3)) &&
               SUCCEEDED(camera->SetOrientation(scene.get(), 0, 0, 1, 0, 0, 0)) &&
               SUCCEEDED(DirectDrawCreateClipper(0, clipper.put(), nullptr)) &&
               SUCCEEDED(rm->CreateDeviceFromClipper(clipper.get(), nullptr, kSize, kSize, device.put())) &&
               SUCCEEDED(
                   rm->CreateViewport(device.get(), camera.get(), 0, 0, kSize, kSize, viewport.put())) &&
               SUCCEEDED(viewport->SetBack(5000));
    }

    QPointF Pixel(float x, float y, float z) const {
        D3DVECTOR in{x, y, z};
        D3DRMVECTOR4D out;
        viewport->Transform(&out, &in);
        return {out.x / out.w, out.y / out.w};
    }
};

QColor Shade(QColor base, float z) {
    // Farther is dimmer, as a lamp near the listener would light the room.
    float t = (z - kNear) / (kBack - kNear);
    return base.darker(100 + static_cast<int>(60 * t));
}

// One wall as strips across its depth, each a little dimmer than the one before.
void Wall(QPainter& p, QColor colour, const std::function<QPointF(float a, float z)>& at) {
    constexpr int strips = 24;
    for (int i = 0; i < strips; ++i) {
        float z0 = kNear + (kBack - kNear) * i / strips, z1 = kNear + (kBack - kNear) * (i + 1) / strips;
        QPolygonF quad{at(0, z0), at(1, z0), at(1, z1), at(0, z1)};
        p.setPen(Qt::NoPen);
        p.setBrush(Shade(colour, (z0 + z1) / 2));
        p.drawPolygon(quad);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: roomart <output.bmp>\n");
        return 2;
    }
    View v;
    if (!v.Make()) {
        std::fprintf(stderr, "roomart: cannot set up the view\n");
        return 1;
    }
    QImage image(kSize, kSize, QImage::Format_RGB888);
    image.fill(QColor(20, 20, 24));
    QPainter p(&image);

    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // Floor (bottom of the view), ceiling, the two side walls, then the back wall.
    Wall(p, QColor(120, 84, 52),
         [&](float a, float z) { return v.Pixel(kFloor, lerp(kLeft, kRight, a), z); });
    Wall(p, QColor(150, 146, 138),
         [&](float a, float z) { return v.Pixel(kCeiling, lerp(kLeft, kRight, a), z); });
    Wall(p, QColor(96, 108, 124),
         [&](float a, float z) { return v.Pixel(lerp(kFloor, kCeiling, a), kLeft, z); });
    Wall(p, QColor(96, 108, 124),
         [&](float a, float z) { return v.Pixel(lerp(kFloor, kCeiling, a), kRight, z); });
    p.setPen(Qt::NoPen);
    p.setBrush(Shade(QColor(112, 120, 134), kBack));
    p.drawPolygon(QPolygonF{v.Pixel(kFloor, kLeft, kBack), v.Pixel(kCeiling, kLeft, kBack),
                            v.Pixel(kCeiling, kRight, kBack), v.Pixel(kFloor, kRight, kBack)});

    // Smooth lines; the wall strips stay aliased so no seams show between them.
    p.setRenderHint(QPainter::Antialiasing);
    // The floor grid: one line every ten sound units along both floor axes.
    p.setPen(QPen(QColor(70, 46, 28), 1.0));
    for (int s = -60; s <= 60; s += 10) {
        float y = -0.02f + 0.018666667f * s; // a sound X line, running away from the viewer
        p.drawLine(v.Pixel(kFloor, y, kNear), v.Pixel(kFloor, y, kBack));
        float z = s / 60.0f; // a sound Z line, across the room
        p.drawLine(v.Pixel(kFloor, kLeft, z), v.Pixel(kFloor, kRight, z));
    }
    // The room's edges.
    p.setPen(QPen(QColor(60, 60, 66), 1.5));
    for (float x : {kFloor, kCeiling})
        for (float y : {kLeft, kRight})
            p.drawLine(v.Pixel(x, y, kNear), v.Pixel(x, y, kBack));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF{v.Pixel(kFloor, kLeft, kBack), v.Pixel(kCeiling, kLeft, kBack),
                            v.Pixel(kCeiling, kRight, kBack), v.Pixel(kFloor, kRight, kBack)});
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "roomart: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
