// Painting the dialog: the panel picture, then the three-dimensional view over it.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "SceneView.h"
#include "ui/gdi.h"
#include "ui/prompt.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

namespace {
// The panel art never changes while the program runs, so it is read from the resources once for
// each scale it is first drawn at (at 200 % the picture drawn at twice the detail), and kept as
// stored, one byte a pixel: a paint looks up only the part it shows.
QImage ReadPanelPicture(int slot) {
    return ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND", slot == 1 ? 2.0 : 1.0);
}
int PictureSlot(qreal scale) {
    return scale > 1.0 ? 1 : 0;
}
std::optional<CBitmap> s_pictures[2];
// A picture being read on a worker thread since the window was made.
std::future<QImage> s_reading[2];

const CBitmap& PanelPicture(qreal scale) {
    const int slot = PictureSlot(scale);
    std::optional<CBitmap>& picture = s_pictures[slot];
    if (!picture)
        picture.emplace(s_reading[slot].valid() ? s_reading[slot].get() : ReadPanelPicture(slot));
    return *picture;
}
// Where the room picture (tools/roomart) lays its floor, in scene units along the scene's x (up):
// just below the marker's lowest place.
constexpr float kRoomFloor = -0.94f;
// The marker's own half height and half width in scene units (the bulb of light.x).
constexpr float kMarkerHalf = 0.06f;

QPointF ViewPoint(IDirect3DRMViewport* viewport, float x, float y, float z, bool* inFront) {
    D3DVECTOR in{x, y, z};
    D3DRMVECTOR4D out;
    if (FAILED(viewport->Transform(&out, &in)) || out.w <= 0.0f) {
        *inFront = false;
        return {};
    }
    return {out.x / out.w, out.y / out.w};
}

// The marker's cues are antialiased curves drawn on every frame of a drag or a playback. Qt's
// path rasterizer hands their fills to its worker threads, which costs far more than the shapes
// themselves; a ring and an ellipse are drawn here from each pixel centre's distance to the
// curve instead, which also places them exactly at any fraction of a pixel.

// Lays a colour of opacity `alpha` over an opaque pixel, covering `coverage` (0..1) of its area.
void Blend(uint32_t& px, QRgb colour, double alpha, double coverage) {
    const double a = alpha * std::min(coverage, 1.0);
    if (a <= 0.0)
        return;
    const auto mix = [&](int shift) {
        const double c = (colour >> shift) & 0xffu, d = (px >> shift) & 0xffu;
        return static_cast<uint32_t>(c * a + d * (1.0 - a) + 0.5) << shift;
    };
    px = 0xff000000u | mix(16) | mix(8) | mix(0);
}

// Calls shade(pixel, dx, dy) for every pixel of the view on the surface within `reach` units of
// `centre`, with the pixel centre's offset from `centre` in units.
template <class Shade> void AroundInView(QImage* surface, QPointF centre, qreal reach, Shade&& shade) {
    const qreal scale = surface->devicePixelRatio();
    const QRect view = QRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    const QRect device =
        QRectF(view.topLeft() * scale, view.size() * scale).toAlignedRect() & surface->rect();
    const QRect box =
        QRectF((centre - QPointF(reach, reach)) * scale, (centre + QPointF(reach, reach)) * scale)
            .toAlignedRect() &
        device;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(surface->scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            shade(row[x], (x + 0.5) / scale - centre.x(), (y + 0.5) / scale - centre.y());
    }
}

// The part of a pixel of `side` units that a band [inner, outer] of distances covers, the pixel
// centre being at distance d.
double BandCoverage(double d, double inner, double outer, double side) {
    return std::clamp(std::min(d - inner, outer - d) / side + 0.5, 0.0, 1.0);
}

// The shadow: an ellipse lying on the floor, as wide as the marker and foreshortened with depth.
void DrawShadow(QImage* surface, QPointF centre, qreal rx, qreal ry) {
    const double side = 1.0 / surface->devicePixelRatio();
    AroundInView(surface, centre, std::max(rx, ry) + 1.0, [&](uint32_t& px, double dx, double dy) {
        const double f = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) - 1.0;
        if (f > 1.0)
            return; // well outside: the edge is more than a pixel away there
        // The distance to the edge, from the ellipse's implicit function and its slope.
        const double slope = 2.0 * std::sqrt(dx * dx / (rx * rx * rx * rx) + dy * dy / (ry * ry * ry * ry));
        const double outside = slope > 0.0 ? f / slope : -std::min(rx, ry);
        Blend(px, qRgb(0, 0, 0), 120.0 / 255.0, 0.5 - outside / side);
    });
}

// The glow: a light ring with a dark rim, so it shows against the pale ceiling and the dark far
// wall alike.
void DrawGlow(QImage* surface, QPointF centre, qreal r) {
    const double side = 1.0 / surface->devicePixelRatio();
    const double inner = std::max(0.0, r - 2.0 - side), outer = r + 2.0 + side;
    AroundInView(surface, centre, r + 3.0, [&](uint32_t& px, double dx, double dy) {
        const double d2 = dx * dx + dy * dy;
        if (d2 < inner * inner || d2 > outer * outer)
            return;
        const double d = std::sqrt(d2);
        Blend(px, qRgb(20, 20, 20), 200.0 / 255.0, BandCoverage(d, r - 2.0, r + 2.0, side));
        Blend(px, qRgb(255, 224, 96), 1.0, BandCoverage(d, r - 1.0, r + 1.0, side));
    });
}

// Where the marker's cues lie in the view, in pixels.
struct Cues {
    QPointF centre, base, floor;
    qreal rx, ry; // the shadow's radii
    qreal r;      // the glow ring's radius
};

std::optional<Cues> CuesOf(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene) {
    D3DVECTOR at;
    if (!viewport || !marker || FAILED(marker->GetPosition(scene, &at)))
        return std::nullopt;
    bool visible = true;
    Cues c;
    c.centre = ViewPoint(viewport, at.x, at.y, at.z, &visible);
    const QPointF top = ViewPoint(viewport, at.x + kMarkerHalf, at.y, at.z, &visible);
    c.base = ViewPoint(viewport, at.x - kMarkerHalf, at.y, at.z, &visible);
    c.floor = ViewPoint(viewport, kRoomFloor, at.y, at.z, &visible);
    const QPointF floorLeft = ViewPoint(viewport, kRoomFloor, at.y + 1.5f * kMarkerHalf, at.z, &visible);
    const QPointF floorNear = ViewPoint(viewport, kRoomFloor, at.y, at.z - 1.5f * kMarkerHalf, &visible);
    if (!visible)
        return std::nullopt;
    c.rx = std::max<qreal>(3.0, std::abs(floorLeft.x() - c.floor.x()));
    c.ry = std::max<qreal>(1.5, std::abs(floorNear.y() - c.floor.y()));
    c.r = std::max<qreal>(8.0, std::abs(c.base.y() - top.y()) * 0.75 + 3.0);
    return c;
}

// What lets the eye find the small white marker in the room at once and judge its depth: its
// shadow on the floor straight below it and a drop line down to that shadow, both darker than
// the room, and a glow ring around it, never smaller than a fingertip's worth of pixels.
void DrawMarkerCues(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene,
                    QImage* surface) {
    const std::optional<Cues> c = CuesOf(viewport, marker, scene);
    if (!surface || !c)
        return;
    DrawShadow(surface, c->floor, c->rx, c->ry);
    if (c->floor.y() - c->base.y() > 2.0) {
        CDC dc(surface, QRegion(ViewRect().left, ViewRect().top, VIEW_WIDTH, VIEW_HEIGHT));
        if (QPainter* p = dc.Painter()) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(QColor(0, 0, 0, 150), 1.0, Qt::DashLine));
            p->drawLine(c->base, c->floor);
        }
    }
    DrawGlow(surface, c->centre, c->r);
}
} // namespace

void PreparePanelPicture(double scale) {
    const int slot = PictureSlot(scale);
    if (!s_pictures[slot] && !s_reading[slot].valid())
        s_reading[slot] = std::async(std::launch::async, ReadPanelPicture, slot);
}

bool MarkerRing(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene, double* x,
                double* y, double* r) {
    const std::optional<Cues> c = CuesOf(viewport, marker, scene);
    if (!c)
        return false;
    *x = c->centre.x();
    *y = c->centre.y();
    *r = c->r;
    return true;
}

RECT MarkerPictureRect(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene) {
    const RECT view = ViewRect();
    const std::optional<Cues> c = CuesOf(viewport, marker, scene);
    if (!c)
        return view;
    // The glow ring holds the marker itself; its pen, the shadow's edge and the sprites' cells
    // reach a few pixels further.
    const qreal ring = c->r + 4.0;
    QRectF r(c->centre - QPointF(ring, ring), c->centre + QPointF(ring, ring));
    r |= QRectF(c->floor - QPointF(c->rx + 3.0, c->ry + 3.0), c->floor + QPointF(c->rx + 3.0, c->ry + 3.0));
    r |= QRectF(c->base, c->floor).normalized().adjusted(-2.0, -2.0, 2.0, 2.0);
    const QRect px =
        r.toAlignedRect().adjusted(-2, -2, 2, 2) & QRect(view.left, view.top, VIEW_WIDTH, VIEW_HEIGHT);
    return {px.left(), px.top(), px.right() + 1, px.bottom() + 1};
}

void CQuorvelDlg::OnPaint() {
    if (s_bFirstPaint) {
        // Cleared first: a message box below runs a nested loop, and a paint inside it must not
        // start the setup a second time.
        s_bFirstPaint = false;
        if (!SetDeviceAndViewport())
            AfxMessageBox(tr("SetDeviceAndViewport() failed!").toStdString());
        if (m_pDevice)
            SetRenderQuality();
        SetupScene(m_pScene, m_pCamera);
    }

    // Only what the paint asks for is drawn: a moved marker repaints the view alone, a control
    // its own rectangle, and the panel under the rendered view would be drawn twice.
    const RECT view = ViewRect();
    const bool rendersView = m_pViewport && m_pDevice;
    // While a drag moves the marker only the view is redrawn, so the panel does not flash through.
    if (!m_bLeftMoved && !m_bRightMoved) {
        CPaintDC dc(this);
        if (!rendersView || dc.ExcludeClipRect(&view) != NULLREGION) {
            std::unique_ptr<CDC> memory = CDC::CreateCompatibleDC(&dc);
            const CBitmap* previous = memory->SelectObject(&PanelPicture(dc.DeviceScale()));
            dc.BitBlt(0, 0, PANEL_COPY_WIDTH, PANEL_COPY_HEIGHT, memory.get(), 0, 0, SRCCOPY);
            memory->SelectObject(previous);
        }
    }

    if (rendersView && CPaintDC(this).RectVisible(&view)) {
        if (m_pViewport->Clear() != D3DRM_OK)
            AfxMessageBox(tr("Clear() failed!").toStdString());
        if (m_pViewport->Render(m_pScene) != D3DRM_OK)
            AfxMessageBox(tr("Render() failed!").toStdString());
        if (m_pDevice->Update() != D3DRM_OK) {
            AfxMessageBox(tr("Update() failed!").toStdString());
        } else {
            PaintPath(ui::WindowSurface(GetSafeHwnd()));
            if (m_pMarkerFrame)
                DrawMarkerCues(m_pViewport, m_pMarkerFrame, m_pScene, ui::WindowSurface(GetSafeHwnd()));
        }
    }

    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        RECT rc;
        GetClientRect(&rc);
        const int x = (rc.Width() - cxIcon + 1) / 2;
        const int y = (rc.Height() - cyIcon + 1) / 2;
        if (m_hIcon && dc.Painter())
            dc.Painter()->drawImage(QRect(x, y, cxIcon, cyIcon), *m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}
