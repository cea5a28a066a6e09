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
#include <map>
#include <optional>
#include <tuple>

namespace {
// The panel art never changes while the program runs, so it is read from the resources once for
// each scale: at 200 % the picture drawn at twice the detail.
const CBitmap& PanelPicture(qreal scale) {
    static const CBitmap picture(ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND"));
    static const CBitmap sharp(ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND", 2.0));
    return scale > 1.0 ? sharp : picture;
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

// Antialiased curves cost far more to rasterize than to copy, and the marker's cues are drawn on
// every frame of a drag or a playback. So each shape is drawn once into a small sprite, at its
// size and at its offset within a pixel, both taken to a sixteenth of a pixel (too little to
// change more than a shade at an edge), and then copied.
constexpr qreal kSteps = 16.0;

qreal Quantized(qreal v) {
    return std::round(v * kSteps) / kSteps;
}

using SpriteKey = std::tuple<int, qreal, qreal, qreal, qreal, qreal>;
using DrawSprite = void (*)(QPainter*, QPointF centre, qreal a, qreal b);

// Draws `draw` centred on `centre` through `p`: the shape spans at most `reach` units around its
// centre, `a` and `b` are its sizes.
void DrawCached(QPainter* p, int kind, DrawSprite draw, QPointF centre, qreal a, qreal b, qreal reach,
                qreal scale) {
    static std::map<SpriteKey, QImage> sprites;
    a = Quantized(a);
    b = Quantized(b);
    const QPoint cell(static_cast<int>(std::floor(centre.x())), static_cast<int>(std::floor(centre.y())));
    const QPointF phase(Quantized(centre.x() - cell.x()), Quantized(centre.y() - cell.y()));
    const SpriteKey key{kind, a, b, phase.x(), phase.y(), scale};
    auto found = sprites.find(key);
    const int margin = static_cast<int>(std::ceil(reach)) + 2;
    if (found == sprites.end()) {
        // Sprites are a few kB each; a long drag through many depths starts the set afresh.
        if (sprites.size() > 1024)
            sprites.clear();
        const int side = 2 * margin + 1;
        QImage sprite(QSize(side, side) * scale, QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(scale);
        sprite.fill(Qt::transparent);
        QPainter s(&sprite);
        s.setRenderHint(QPainter::Antialiasing);
        draw(&s, QPointF(margin, margin) + phase, a, b);
        s.end();
        found = sprites.emplace(key, std::move(sprite)).first;
    }
    p->drawImage(QPointF(cell.x() - margin, cell.y() - margin), found->second);
}

// The shadow: an ellipse lying on the floor, as wide as the marker and foreshortened with depth.
void DrawShadow(QPainter* p, QPointF centre, qreal rx, qreal ry) {
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 120));
    p->drawEllipse(centre, rx, ry);
}

// The glow: a light ring with a dark rim, so it shows against the pale ceiling and the dark far
// wall alike.
void DrawGlow(QPainter* p, QPointF centre, qreal r, qreal) {
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(QColor(20, 20, 20, 200), 4.0));
    p->drawEllipse(centre, r, r);
    p->setPen(QPen(QColor(255, 224, 96), 2.0));
    p->drawEllipse(centre, r, r);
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
    CDC dc(surface, QRegion(ViewRect().left, ViewRect().top, VIEW_WIDTH, VIEW_HEIGHT));
    QPainter* p = dc.Painter();
    if (!p)
        return;
    const qreal scale = surface->devicePixelRatio();
    DrawCached(p, 0, DrawShadow, c->floor, c->rx, c->ry, std::max(c->rx, c->ry) + 1.0, scale);
    if (c->floor.y() - c->base.y() > 2.0) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(0, 0, 0, 150), 1.0, Qt::DashLine));
        p->drawLine(c->base, c->floor);
        p->restore();
    }
    DrawCached(p, 1, DrawGlow, c->centre, c->r, 0.0, c->r + 3.0, scale);
}
} // namespace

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
        if (m_pDevice->Update() != D3DRM_OK)
            AfxMessageBox(tr("Update() failed!").toStdString());
        else if (m_pMarkerFrame)
            DrawMarkerCues(m_pViewport, m_pMarkerFrame, m_pScene, ui::WindowSurface(GetSafeHwnd()));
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
