#include "ui/gdi.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QCache>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// DCs over images with an open painter; a window surface is drawn into by more than one party.
std::vector<const CDC*>& OpenImageDCs() {
    static std::vector<const CDC*> dcs;
    return dcs;
}

void Forget(const CDC* dc) {
    auto& v = OpenImageDCs();
    v.erase(std::remove(v.begin(), v.end(), dc), v.end());
}

} // namespace

CFont::CFont(const FONTDESC& desc) : m_desc(desc) {
    m_font.setFamily(QString::fromStdString(desc.face));
    m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(desc.points * 96.0 / 72.0))));
    m_font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(desc.weight ? desc.weight : 400, 1, 1000)));
    m_font.setItalic(desc.italic);
    m_font.setUnderline(desc.underline);
    m_font.setStrikeOut(desc.strikethrough);
    m_font.setStyleStrategy(QFont::PreferAntialias);
}

QFont SystemFont() {
    static const CFont font(FONTDESC{"MS Sans Serif", 8.0, 400, 0, false, false, false});
    return font.Font();
}

CDC::CDC(QPainter* painter) : m_painter(painter) {}

CDC::CDC(QImage* image, const QRegion& clip) : m_image(image), m_clip(clip) {}

void CDC::SetTarget(QImage* image, const QRegion& clip) {
    Suspend();
    m_painter = nullptr;
    m_image = image;
    m_clip = clip;
    m_clippedAway = false;
}

std::unique_ptr<CDC> CDC::CreateCompatibleDC(CDC*) {
    std::unique_ptr<CDC> dc(new CDC());
    dc->m_memory = true;
    return dc;
}

CDC::~CDC() {
    Suspend();
}

QPainter* CDC::Painter() const {
    if (m_painter)
        return m_painter;
    if (m_clippedAway)
        return nullptr;
    QImage* target = m_image;
    if (m_memory)
        target = m_drawBitmap ? &m_drawBitmap->Image() : nullptr;
    if (!target || target->isNull())
        return nullptr;
    ui::SuspendPainters(target);
    m_ownPainter = std::make_unique<QPainter>(target);
    if (!m_clip.isEmpty())
        m_ownPainter->setClipRegion(m_clip);
    m_painter = m_ownPainter.get();
    OpenImageDCs().push_back(this);
    return m_painter;
}

void CDC::Suspend(const QImage* onlyOn) const {
    if (!m_ownPainter || (onlyOn && m_ownPainter->device() != onlyOn))
        return;
    m_ownPainter.reset();
    m_painter = nullptr;
    Forget(this);
}

void ui::SuspendPainters(const QImage* image) {
    auto dcs = OpenImageDCs();
    for (const CDC* dc : dcs)
        dc->Suspend(image);
}

const CBitmap* CDC::SelectObject(const CBitmap* bitmap) {
    const CBitmap* previous = m_bitmap;
    if (!m_memory)
        return nullptr;
    Suspend();
    m_bitmap = bitmap;
    m_drawBitmap = nullptr;
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* previous = const_cast<CBitmap*>(SelectObject(static_cast<const CBitmap*>(bitmap)));
    if (m_memory)
        m_drawBitmap = bitmap;
    return previous;
}

const CFont* CDC::SelectObject(const CFont* font) {
    const CFont* previous = m_font;
    m_font = font;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF c) {
    return std::exchange(m_textColor, c);
}
COLORREF CDC::SetBkColor(COLORREF c) {
    return std::exchange(m_bkColor, c);
}
int CDC::SetBkMode(int mode) {
    return std::exchange(m_bkMode, mode);
}
UINT CDC::SetTextAlign(UINT align) {
    return std::exchange(m_align, align);
}

QFont CDC::CurrentFont() const {
    return m_font ? m_font->Font() : SystemFont();
}

SIZE CDC::GetTextExtent(const std::string& text) const {
    QFontMetrics fm(CurrentFont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

bool CDC::ExtTextOut(int x, int y, UINT options, const RECT* clip, const std::string& text) {
    QPainter* p = Painter();
    if (!p)
        return false;
    const QString s = QString::fromStdString(text);
    const QFont font = CurrentFont();
    QFontMetrics fm(font);
    // Measured only when the alignment or the background needs it: laying text out is the
    // dearest part of drawing a short number.
    const bool needsWidth = (m_align & (TA_CENTER | TA_RIGHT)) || m_bkMode == OPAQUE;
    const int width = needsWidth ? fm.horizontalAdvance(s) : 0;
    int left = x;
    if ((m_align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (m_align & TA_RIGHT)
        left = x - width;
    p->save();
    if (clip && (options & ETO_OPAQUE))
        p->fillRect(ToQRect(*clip), ToQColor(m_bkColor));
    if (clip && (options & ETO_CLIPPED))
        p->setClipRect(ToQRect(*clip), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (m_bkMode == OPAQUE)
        p->fillRect(QRect(left, y, width, fm.height()), ToQColor(m_bkColor));
    p->setFont(font);
    p->setPen(ToQColor(m_textColor));
    ui::DrawLaidOutText(p, QPointF(left, y + fm.ascent()), s);
    p->restore();
    return true;
}

namespace ui {

namespace {
struct LaidKey {
    QString text;
    QFont font;
    bool operator==(const LaidKey&) const = default;
};
size_t qHash(const LaidKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.text, k.font);
}
struct Laid {
    QList<QGlyphRun> runs; // placed with the line's top at 0
    qreal ascent;
};
} // namespace

void DrawLaidOutText(QPainter* p, QPointF baseline, const QString& text) {
    // A panel's numbers for every font it uses fit many times over; the least recently drawn go.
    static QCache<LaidKey, Laid> kept(512);
    const LaidKey key{text, p->font()};
    const Laid* found = kept.object(key);
    if (!found) {
        QTextLayout layout(text, key.font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        auto* laid = new Laid{layout.glyphRuns(), line.isValid() ? line.ascent() : 0.0};
        kept.insert(key, laid);
        found = laid;
    }
    for (const QGlyphRun& run : found->runs)
        p->drawGlyphRun(QPointF(baseline.x(), baseline.y() - found->ascent), run);
}

} // namespace ui

void CDC::FillSolidRect(const RECT& rc, COLORREF c) {
    if (QPainter* p = Painter())
        p->fillRect(ToQRect(rc), ToQColor(c));
    m_bkColor = c;
}

qreal CDC::DeviceScale() const {
    if (m_painter && m_painter->device())
        return m_painter->device()->devicePixelRatioF();
    if (m_image)
        return m_image->devicePixelRatio();
    return 1.0;
}

const QImage* CDC::SourceImage() const {
    if (m_memory)
        return m_drawBitmap ? &m_drawBitmap->Image() : (m_bitmap ? &m_bitmap->Image() : nullptr);
    if (m_image)
        return m_image;
    if (m_painter && m_painter->device() && m_painter->device()->devType() == QInternal::Image)
        return static_cast<const QImage*>(m_painter->device());
    return nullptr;
}

namespace {
// An image's rectangle in the units its painters draw in (a 200 % surface has twice the pixels).
QRect LogicalRect(const QImage& image) {
    return QRect(QPoint(0, 0), image.deviceIndependentSize().toSize());
}

// The part `pixels` of a palette picture in opaque colours, looked up row by row. The raster
// engine would convert the whole picture for each copy, on its pool of worker threads, so a
// palette picture kept at a quarter of the size costs no more to copy than an opaque one.
QImage OpaquePart(const QImage& palette, const QRect& pixels) {
    QImage part(pixels.size(), QImage::Format_RGB32);
    part.setDevicePixelRatio(palette.devicePixelRatio());
    const QList<QRgb> table = palette.colorTable();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* in = palette.constScanLine(pixels.y() + y) + pixels.x();
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            out[x] = in[x] < table.size() ? table[in[x]] | 0xFF000000u : 0xFF000000u;
    }
    return part;
}
} // namespace

bool CDC::RectVisible(const RECT* rc) const {
    if (!rc || m_clippedAway)
        return false;
    const QRect r = ToQRect(*rc);
    if (m_image)
        return m_clip.isEmpty() ? r.intersects(LogicalRect(*m_image)) : m_clip.intersects(r);
    if (m_painter && m_painter->hasClipping())
        return m_painter->clipRegion().intersects(r);
    return !r.isEmpty();
}

int CDC::ExcludeClipRect(const RECT* rc) {
    if (m_clippedAway)
        return NULLREGION;
    if (!rc || !m_image)
        return 0; // ERROR: only a paint context over a surface keeps its own clip
    Suspend();    // the next painter opens with the new clip
    m_clip = (m_clip.isEmpty() ? QRegion(LogicalRect(*m_image)) : m_clip) - ToQRect(*rc);
    m_clippedAway = m_clip.isEmpty();
    if (m_clippedAway)
        return NULLREGION;
    return m_clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool CDC::Copy(const QRect& to, CDC* src, const QRect& from) {
    if (!src)
        return false;
    if (m_clippedAway)
        return true; // nothing of the copy would show
    const QImage* image = src->SourceImage();
    QPainter* p = Painter();
    if (!image || image->isNull() || !p)
        return false;
    // Coordinates are the bitmap's own units: a picture drawn at twice the detail holds twice the
    // pixels for each of them.
    const qreal scale = image->devicePixelRatio();
    const QRectF pixels(from.x() * scale, from.y() * scale, from.width() * scale, from.height() * scale);
    // Copying from the image this DC paints into would read what is being written.
    const QImage source = (image == SourceImage()) ? image->copy(pixels.toRect()) : QImage();
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    // A palette picture copied pixel for pixel: only the part each rectangle shows is looked up.
    const bool byPalette = image->format() == QImage::Format_Indexed8 && to.size() == from.size();
    const auto draw = [&](const QRect& shown) {
        if (byPalette) {
            const QRect part = QRect(shown.topLeft() - to.topLeft() + from.topLeft(), shown.size());
            const QRectF px(part.x() * scale, part.y() * scale, part.width() * scale, part.height() * scale);
            const QRect whole = px.toRect() & image->rect();
            if (QRectF(whole) == px) {
                p->drawImage(QRectF(shown), OpaquePart(*image, whole));
                return;
            }
        }
        if (source.isNull())
            p->drawImage(QRectF(to), *image, pixels);
        else
            p->drawImage(QRectF(to), source);
    };
    // Under a clip of several rectangles the raster engine composes the copy span by span and
    // hands big ones to its thread pool: one rectangle at a time instead, each its own clip.
    const QRegion clip = p->hasClipping() ? p->clipRegion() & to : QRegion();
    if (clip.rectCount() > 1) {
        for (const QRect& r : clip) {
            p->setClipRect(r);
            draw(r);
        }
    } else {
        draw(clip.rectCount() == 1 ? clip.boundingRect() : to);
    }
    p->restore();
    return true;
}

bool CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int) {
    if (w <= 0 || h <= 0)
        return true;
    return Copy(QRect(x, y, w, h), src, QRect(sx, sy, w, h));
}

bool CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, int) {
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return true;
    return Copy(QRect(x, y, w, h).normalized(), src, QRect(sx, sy, sw, sh).normalized());
}
