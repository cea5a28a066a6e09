// The path in the room: a line through the samples' places, in the view's perspective, with a dot
// every second; the sample PLAY is at and the one the path list selects are marked on it.
//
// The line is drawn once into a picture of its own and laid over the rendered view on each
// paint; a recording adds only its new samples, so an hour of path costs one drawing.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "SceneView.h"
#include "SourceMapping.h"
#include "ui/wnd.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLineF>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A dot every second: 20 samples of 50 ms.
constexpr size_t kDotEvery = 20;
// A long path is drawn in parts of this many samples, until a paint has spent this long on it.
constexpr size_t kPart = 512;
constexpr qint64 kPartBudgetNs = 1'500'000;
// Samples closer than this in the view (in pixels) are one point of the line.
constexpr double kSameSpot = 0.5;
// Pixels around a mark that its drawing may reach.
constexpr double kMarkReach = 9.0;
// The line has a dark rim, so it shows against the pale ceiling and the dark far wall alike.
const QColor kRim(0, 0, 0, 120);

QColor Ink() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

bool Finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

struct CPathLayer {
    QImage image;            // the line and its dots, clear elsewhere, at the window's scale
    int version = -1;        // of the path drawn
    size_t drawn = 0;        // samples drawn into image
    QRgb ink = 0;            // the palette's colour it was drawn in
    bool shown = false;      // whether the last paint showed it
    int padVersion = -1;     // of the path the pads were sent
    size_t padSent = 0;      // samples the pads were sent
    int padMark = -1;        // the sample the pads ring
    std::vector<QPointF> at; // each sample's view point; not finite when behind the camera
};

void CPathLayerFree::operator()(CPathLayer* layer) const {
    delete layer;
}

namespace {

QPointF Project(IDirect3DRMViewport* viewport, const std::array<int, 3>& sample) {
    const ScenePoint p = ArgsToScene(SoundToArgs({sample[0], sample[1], sample[2]}));
    D3DVECTOR in{p.x, p.y, p.z};
    D3DRMVECTOR4D out;
    if (!viewport || FAILED(viewport->Transform(&out, &in)) || out.w <= 0.0f)
        return {std::numeric_limits<double>::quiet_NaN(), 0.0};
    return {out.x / out.w, out.y / out.w};
}

QRect Around(const QPointF& p, double reach) {
    return QRectF(p - QPointF(reach, reach), p + QPointF(reach, reach)).toAlignedRect();
}

// Brings the layer up to the path: the whole of it after a new path, a new scale or a new
// palette; otherwise only the samples a recording has added since. A long path is drawn a part
// at a time, so no paint takes much longer than the view itself; false while parts remain.
bool Bring(CPathLayer& layer, const CQuorvelDlg& dlg, qreal scale) {
    const QRgb ink = Ink().rgba();
    const size_t n = dlg.m_vPath.size();
    if (layer.version != dlg.m_nPathVersion || layer.image.devicePixelRatio() != scale || layer.ink != ink ||
        n < layer.drawn || layer.image.isNull()) {
        layer.image = QImage(QSize(VIEW_WIDTH, VIEW_HEIGHT) * scale, QImage::Format_ARGB32_Premultiplied);
        layer.image.setDevicePixelRatio(scale);
        layer.image.fill(Qt::transparent);
        layer.version = dlg.m_nPathVersion;
        layer.ink = ink;
        layer.drawn = 0;
        layer.at.clear();
    }
    if (layer.drawn == n)
        return true;
    QElapsedTimer clock;
    clock.start();
    QPainter p(&layer.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT));
    // Separate segments with square ends: Qt strokes them several times faster than joined
    // polylines, and the ends cover the joints.
    const QPen rim(kRim, 3.0, Qt::SolidLine, Qt::SquareCap);
    const QPen core(QColor::fromRgba(ink), 1.5, Qt::SolidLine, Qt::SquareCap);
    std::vector<QLineF> segments;
    while (layer.drawn < n) {
        const size_t end = std::min(n, layer.drawn + kPart);
        for (size_t i = layer.at.size(); i < end; ++i)
            layer.at.push_back(Project(dlg.m_pViewport, dlg.m_vPath[i]));
        // Each part starts at the last sample already drawn, so the line has no breaks; samples
        // that land on the same spot (a source held still) add nothing to it.
        segments.clear();
        const QPointF* from = nullptr;
        for (size_t i = layer.drawn > 0 ? layer.drawn - 1 : 0; i < end; ++i) {
            const QPointF& at = layer.at[i];
            if (!Finite(at)) {
                from = nullptr;
                continue;
            }
            if (from && std::abs(at.x() - from->x()) < kSameSpot && std::abs(at.y() - from->y()) < kSameSpot)
                continue;
            if (from)
                segments.emplace_back(*from, at);
            from = &at;
        }
        if (!segments.empty()) {
            p.setPen(rim);
            p.drawLines(segments.data(), int(segments.size()));
            p.setPen(core);
            p.drawLines(segments.data(), int(segments.size()));
        }
        p.setPen(QPen(kRim, 1.0));
        p.setBrush(QColor::fromRgba(ink));
        for (size_t i = layer.drawn; i < end; ++i)
            if (i % kDotEvery == 0 && Finite(layer.at[i]))
                p.drawEllipse(layer.at[i], 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        layer.drawn = end;
        if (clock.nsecsElapsed() > kPartBudgetNs)
            break;
    }
    return layer.drawn == n;
}

// Lays the line's picture over the opaque surface within `bounds` (in units), outside the circle
// of radius r round `hole`. Done here pixel by pixel: Qt hands large image draws to its worker
// threads, which costs a drag step more than the few pixels that change.
void LayOver(QImage* surface, const QImage& layer, const QRect& bounds, QPointF hole, double r) {
    const qreal scale = surface->devicePixelRatio();
    const QImage::Format f = surface->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) {
        QPainter p(surface);
        QRegion clip(bounds);
        if (r > 0)
            clip -=
                QRegion(QRectF(hole.x() - r, hole.y() - r, 2 * r, 2 * r).toAlignedRect(), QRegion::Ellipse);
        p.setClipRegion(clip);
        p.drawImage(QPointF(0, 0), layer);
        return;
    }
    const QRect device =
        QRectF(QPointF(bounds.topLeft()) * scale, QSizeF(bounds.size()) * scale).toAlignedRect() &
        surface->rect() & layer.rect();
    const double r2 = r > 0 ? r * r : -1.0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* to = reinterpret_cast<uint32_t*>(surface->scanLine(y));
        const auto* from = reinterpret_cast<const uint32_t*>(layer.constScanLine(y));
        const double dy = (y + 0.5) / scale - hole.y();
        for (int x = device.left(); x <= device.right(); ++x) {
            const uint32_t src = from[x];
            const uint32_t a = src >> 24;
            if (a == 0)
                continue;
            const double dx = (x + 0.5) / scale - hole.x();
            if (dx * dx + dy * dy < r2)
                continue;
            // Premultiplied over opaque: each channel is src + dst * (255 - a) / 255.
            const uint32_t dst = to[x], keep = 255 - a;
            const auto channel = [&](int shift) {
                const uint32_t d = (dst >> shift) & 0xffu, c = (src >> shift) & 0xffu;
                return std::min<uint32_t>(255u, c + (d * keep + 127) / 255) << shift;
            };
            to[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
        }
    }
}

} // namespace

void CQuorvelDlg::PaintPath(QImage* surface) {
    if (!m_pPathLayer)
        m_pPathLayer.reset(new CPathLayer);
    CPathLayer& layer = *m_pPathLayer;
    layer.shown = m_bShowPath && !m_vPath.empty();
    if (!surface || !layer.shown || !m_pViewport)
        return;
    if (!Bring(layer, *this, surface->devicePixelRatio())) {
        // The rest of a long path comes with the next paints, the window serving its events between.
        const RECT view = ViewRect();
        InvalidateRect(&view, false);
    }

    // Only what this paint renders anew: elsewhere the surface holds the line already. The marker
    // stays clear of the line: nothing is drawn inside its glow ring.
    const QRect bounds = ui::WindowPaintBounds(GetSafeHwnd()) & QRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    double mx = 0, my = 0, mr = -1;
    if (!(m_pMarkerFrame && MarkerRing(m_pViewport, m_pMarkerFrame, m_pScene, &mx, &my, &mr)))
        mr = -1;
    LayOver(surface, layer.image, bounds, QPointF(mx, my), mr);
    if (m_nPathHighlight < 0 && !(m_bPlaying && m_nPlayheadSample >= 0))
        return;

    QPainter p(surface);
    QRegion clip(bounds);
    if (mr > 0)
        clip -= QRegion(QRectF(mx - mr, my - mr, 2 * mr, 2 * mr).toAlignedRect(), QRegion::Ellipse);
    p.setClipRegion(clip);

    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Ink();
    const auto mark = [&](int sample) -> const QPointF* {
        if (sample < 0 || size_t(sample) >= layer.at.size() || !Finite(layer.at[size_t(sample)]))
            return nullptr;
        return &layer.at[size_t(sample)];
    };
    // The entry the path list selects: a ring around its place.
    if (const QPointF* at = mark(m_nPathHighlight)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kRim, 4.0));
        p.drawEllipse(*at, 6.0, 6.0);
        p.setPen(QPen(ink, 2.0));
        p.drawEllipse(*at, 6.0, 6.0);
    }
    // The playhead: a light dot on the line where PLAY is.
    if (const QPointF* at = mark(m_bPlaying ? m_nPlayheadSample : -1)) {
        p.setPen(QPen(ink, 2.0));
        p.setBrush(Qt::white);
        p.drawEllipse(*at, 4.0, 4.0);
    }
}

bool CQuorvelDlg::PathDrawnWhole() const {
    const CPathLayer* layer = m_pPathLayer.get();
    return !m_bShowPath || m_vPath.empty() ||
           (layer && layer->version == m_nPathVersion && layer->drawn == m_vPath.size());
}

namespace {

// The pads draw the same path in their planes: top (X, Z), front (X, -Y), left (Y, Z), the axes
// their cells show.
void SendPathToPads(CQuorvelDlg& dlg, CPathLayer& layer) {
    const bool shown = dlg.m_bShowPath && !dlg.m_vPath.empty();
    const size_t n = shown ? dlg.m_vPath.size() : 0;
    const bool whole = layer.padVersion != dlg.m_nPathVersion || n < layer.padSent;
    if (!whole && n == layer.padSent)
        return;
    std::string top, front, left;
    for (size_t i = whole ? 0 : layer.padSent; i < n; ++i) {
        const auto& s = dlg.m_vPath[i];
        top += std::to_string(s[0]) + ',' + std::to_string(s[2]) + ' ';
        front += std::to_string(s[0]) + ',' + std::to_string(-s[1]) + ' ';
        left += std::to_string(s[1]) + ',' + std::to_string(s[2]) + ' ';
    }
    if (whole) {
        dlg.m_ctlPad1007.SetPath(top);
        dlg.m_ctlPad1008.SetPath(front);
        dlg.m_ctlPad1009.SetPath(left);
    } else {
        dlg.m_ctlPad1007.AddPath(top);
        dlg.m_ctlPad1008.AddPath(front);
        dlg.m_ctlPad1009.AddPath(left);
    }
    layer.padVersion = dlg.m_nPathVersion;
    layer.padSent = n;
}

// A pad's own point already walks along the path while PLAY goes; the pads ring the entry the
// path list selects, and repaint nothing more on a tick.
void SendMarkToPads(CQuorvelDlg& dlg, CPathLayer& layer) {
    const int mark = dlg.m_bShowPath ? dlg.m_nPathHighlight : -1;
    if (mark == layer.padMark)
        return;
    layer.padMark = mark;
    dlg.m_ctlPad1007.SetPathMark(mark);
    dlg.m_ctlPad1008.SetPathMark(mark);
    dlg.m_ctlPad1009.SetPathMark(mark);
}

} // namespace

void CQuorvelDlg::PathChanged() {
    const RECT view = ViewRect();
    if (!m_pPathLayer)
        m_pPathLayer.reset(new CPathLayer);
    CPathLayer* layer = m_pPathLayer.get();
    if (m_ctlPad1007.GetSafeHwnd())
        SendPathToPads(*this, *layer);
    const bool shown = m_bShowPath && !m_vPath.empty();
    if (!layer || layer->version != m_nPathVersion || layer->shown != shown ||
        m_vPath.size() < layer->drawn) {
        InvalidateRect(&view, false);
        return;
    }
    if (!shown || layer->drawn == m_vPath.size())
        return;
    // A recording added samples: only the new part of the line is painted.
    QRect grown;
    for (size_t i = layer->drawn > 0 ? layer->drawn - 1 : 0; i < m_vPath.size(); ++i) {
        const QPointF at = Project(m_pViewport, m_vPath[i]);
        if (Finite(at))
            grown |= Around(at, 4.0);
    }
    grown &= QRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
    if (grown.isEmpty())
        return;
    const RECT r{grown.left(), grown.top(), grown.right() + 1, grown.bottom() + 1};
    InvalidateRect(&r, false);
}

void CQuorvelDlg::PathMarkMoved(int was) {
    if (!m_pPathLayer)
        m_pPathLayer.reset(new CPathLayer);
    if (m_ctlPad1007.GetSafeHwnd())
        SendMarkToPads(*this, *m_pPathLayer);
    if (!m_bShowPath)
        return;
    for (int sample : {was, m_nPlayheadSample, m_nPathHighlight}) {
        if (sample < 0 || size_t(sample) >= m_vPath.size())
            continue;
        const QPointF at = Project(m_pViewport, m_vPath[size_t(sample)]);
        if (!Finite(at))
            continue;
        const QRect box = Around(at, kMarkReach) & QRect(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
        if (box.isEmpty())
            continue;
        const RECT r{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
        InvalidateRect(&r, false);
    }
}
