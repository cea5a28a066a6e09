#pragma once
// Device contexts over QPainter: just the drawing operations the panel, the controls and the
// view need, with the GDI state (selected font and bitmap, text colour, alignment) they rely on.

#include "ole/control.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <string>

class CWnd;

constexpr int SRCCOPY = 0x00CC0020;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// What is left of a clip region.
constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT ETO_OPAQUE = 2;
constexpr UINT ETO_CLIPPED = 4;

inline COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline QColor ToQColor(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A bitmap object: pixels plus the colour depth it was made with.
class CBitmap {
public:
    CBitmap() = default;
    explicit CBitmap(QImage image) : m_image(std::move(image)) {}
    bool IsNull() const { return m_image.isNull(); }
    // In the bitmap's units; a picture drawn for 200 % holds two pixels per unit each way.
    int Width() const { return qRound(m_image.deviceIndependentSize().width()); }
    int Height() const { return qRound(m_image.deviceIndependentSize().height()); }
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }
    void DeleteObject() { m_image = QImage(); }

private:
    QImage m_image;
};

// A logical font. Faces this machine lacks are substituted by fontconfig; the size is fixed in
// pixels at 96 dots per inch so layouts in pixels come out the same on every screen.
class CFont {
public:
    CFont() = default;
    explicit CFont(const FONTDESC& desc);
    const QFont& Font() const { return m_font; }
    const FONTDESC& Desc() const { return m_desc; }

private:
    FONTDESC m_desc;
    QFont m_font;
};

// The font a DC draws with while no font is selected.
QFont SystemFont();

// A device context: over a painter of a window, over an image (a window surface: the painter
// opens on first use), or a memory DC holding a bitmap.
class CDC {
public:
    explicit CDC(QPainter* painter); // target device, painter owned by the caller
    // Over an image, limited to clip (empty: the whole image).
    CDC(QImage* image, const QRegion& clip);
    static std::unique_ptr<CDC> CreateCompatibleDC(CDC* target); // memory device
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // The painter to draw with; nullptr for a memory DC without a bitmap.
    QPainter* Painter() const;
    // Ends an image painter (on onlyOn, or any) so another painter may draw into the image; the
    // next use reopens it.
    void Suspend(const QImage* onlyOn = nullptr) const;

    const CBitmap* SelectObject(const CBitmap* bitmap); // memory DC only; returns the previous
    CBitmap* SelectObject(CBitmap* bitmap);             // the same, and drawing goes into it
    const CFont* SelectObject(const CFont* font);       // returns the previous (nullptr: system font)
    const CFont* SelectedFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_align; }
    SIZE GetTextExtent(const std::string& text) const;
    // (x, y) is the reference point the alignment names: left end, right end or centre of the
    // text, and its top. ETO_CLIPPED limits the text to clip, ETO_OPAQUE fills clip first.
    bool ExtTextOut(int x, int y, UINT options, const RECT* clip, const std::string& text);
    bool TextOut(int x, int y, const std::string& text) { return ExtTextOut(x, y, 0, nullptr, text); }
    void FillSolidRect(const RECT& rc, COLORREF c);

    // Plain source copies (SRCCOPY): the pixels are replaced, alpha included.
    bool BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int rop);
    bool StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, int rop);

    // Device pixels per unit of the target (2 on a screen at 200 %).
    qreal DeviceScale() const;

    // The image a copy from this DC reads (selected bitmap, surface or painted image), or nullptr.
    const QImage* SourceImage() const;

    // Whether any part of rc lies inside what this DC may draw into (a paint: its region).
    bool RectVisible(const RECT* rc) const;
    // Takes rc out of what a paint context over a surface may draw into; NULLREGION when nothing
    // is left, 0 for other DCs.
    int ExcludeClipRect(const RECT* rc);

protected:
    void SetTarget(QImage* image, const QRegion& clip);

private:
    CDC() = default;
    QFont CurrentFont() const;
    bool Copy(const QRect& to, CDC* src, const QRect& from);

    mutable QPainter* m_painter = nullptr;
    mutable std::unique_ptr<QPainter> m_ownPainter; // image and memory DCs
    QImage* m_image = nullptr;                      // image DC target
    QRegion m_clip;
    bool m_clippedAway = false; // every pixel excluded (an empty m_clip means none is)
    bool m_memory = false;
    const CBitmap* m_bitmap = nullptr; // memory DC
    CBitmap* m_drawBitmap = nullptr;   // memory DC selected for drawing
    const CFont* m_font = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    UINT m_align = TA_LEFT;
};

// The paint context of a dialog inside OnPaint: draws into its surface, limited to the region
// being painted.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
};

namespace ui {
// Ends every open DC painter on image, so the caller may draw into it with a painter of its own.
void SuspendPainters(const QImage* image);

// Draws a line of plain text with its baseline starting at `baseline`, as QPainter::drawText
// does. The few short texts a panel shows over and over (the numbers of its read-outs) are laid
// out once and kept: shaping costs far more than drawing the glyphs.
void DrawLaidOutText(QPainter* p, QPointF baseline, const QString& text);
} // namespace ui
