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

constexpr int SRCCOPY = 0x00CC0020;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT ETO_CLIPPED = 4;

inline COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline QColor ToQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A bitmap object: pixels plus the colour depth it was made with.
class CBitmap {
public:
    CBitmap() = default;
    explicit CBitmap(QImage image) : m_image(std::move(image)) {}
    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }
    void DeleteObject() { m_image = QImage(); }

private:
    QImage m_image;
};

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

// A device context: either over a painter of a window (a paint) or a memory DC holding a bitmap.
class CDC {
public:
    explicit CDC(QPainter* painter);           // target device
    static std::unique_ptr<CDC> CreateCompatibleDC(CDC* target); // memory device
    ~CDC();

    QPainter* Painter() const { return m_painter; }

    const CBitmap* SelectObject(const CBitmap* bitmap); // memory DC only; returns the previous
    const CFont* SelectObject(const CFont* font);       // returns the previous (nullptr: system font)
    const CFont* SelectedFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF c);
    int SetBkMode(int mode);
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_align; }
    SIZE GetTextExtent(const std::string& text) const;
    bool ExtTextOut(int x, int y, UINT options, const RECT* clip, const std::string& text);

    bool BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int rop);
    bool StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, int rop);

private:
    QPainter* m_painter = nullptr;
    const CBitmap* m_bitmap = nullptr; // memory DC
    const CFont* m_font = nullptr;
    COLORREF m_textColor = 0;
    int m_bkMode = OPAQUE;
    UINT m_align = TA_LEFT;
};
