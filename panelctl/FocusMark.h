#pragma once
// The focus mark of every panel control: a ring two pixels wide in a light sky blue, which
// reads against the dark panel picture around the controls whatever the desktop's palette, and
// is no colour a control shows a value in.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace panelctl {

inline const QColor kFocusMark(110, 200, 255);
constexpr int kFocusMarkWidth = 2;

// Along the inside of r.
inline void DrawFocusMark(QPainter* p, const QRect& r) {
    const int w = kFocusMarkWidth;
    if (r.width() <= 2 * w || r.height() <= 2 * w) {
        p->fillRect(r, kFocusMark);
        return;
    }
    p->fillRect(QRect(r.left(), r.top(), r.width(), w), kFocusMark);
    p->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), kFocusMark);
    p->fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), kFocusMark);
    p->fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), kFocusMark);
}

} // namespace panelctl
