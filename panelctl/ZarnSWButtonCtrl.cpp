#include "ZarnSWButtonCtrl.h"

#include "panelctl/PanelClassIds.h"
#include "PanelKeys.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>

namespace panelctl {

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;
constexpr int kPageStep = 10;
constexpr int kMinFontPx = 6;

// The arrows take a column at the right: wide enough to hit, never more than half the switch.
int ArrowColumn(int width) {
    return std::clamp(width * 2 / 5, std::min(7, width), std::max(width / 2, 1));
}

void DrawBevel(QPainter* p, const QRect& r, bool sunken) {
    const QColor light(255, 255, 255), shade(128, 128, 128);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), sunken ? shade : light);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), sunken ? shade : light);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), sunken ? light : shade);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), sunken ? light : shade);
}

void DrawArrow(QPainter* p, const QRect& r, bool up, const QColor& c) {
    const int half = std::max(1, std::min(r.width() - 4, r.height() * 2 - 2) / 2);
    const int cx = r.left() + r.width() / 2;
    const int h = std::max(1, half / 2 + 1);
    const int top = r.top() + (r.height() - h) / 2;
    p->setPen(c);
    for (int i = 0; i < h; ++i) {
        const int w = up ? i : h - 1 - i;
        p->drawLine(cx - w, top + i, cx + w, top + i);
    }
}
} // namespace

CZarnSWButtonCtrl::CZarnSWButtonCtrl() : m_repeat(std::make_unique<QTimer>()) {
    QObject::connect(m_repeat.get(), &QTimer::timeout, [this] { OnRepeat(); });
    AddDispEntry({"Value",
                  DISPID_ZARNSW_VALUE,
                  VT_I4,
                  [this] { return VARIANT::I4(m_lValue); },
                  [this](const VARIANT& v) -> HRESULT {
                      VARIANT n;
                      if (HRESULT hr = VariantChangeType(n, v, VT_I4); FAILED(hr))
                          return hr;
                      // The host's value is shown as it is, even beyond the stepping range.
                      if (n.lVal != m_lValue) {
                          m_lValue = n.lVal;
                          InvalidateControl(nullptr, false);
                      }
                      return S_OK;
                  },
                  {}});
}

CZarnSWButtonCtrl::~CZarnSWButtonCtrl() = default;

void CZarnSWButtonCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kPropVersion);
    COleControl::DoPropExchange(pPX);
}

CLSID CZarnSWButtonCtrl::GetClassID() const {
    return CLSID_ZarnSWButton;
}

void CZarnSWButtonCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT&) {
    QPainter* p = pdc->Painter();
    const QRect r(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height());
    if (r.isEmpty())
        return;
    const bool enabled = GetEnabled();
    const QColor face = ToQColor(TranslateColor(GetBackColor()));
    const QColor ink = enabled ? ToQColor(TranslateColor(GetForeColor())) : QColor(128, 128, 128);
    const int arrows = ArrowColumn(r.width());
    const QRect value(r.left(), r.top(), r.width() - arrows, r.height());
    const QRect up(value.right() + 1, r.top(), arrows, r.height() / 2);
    const QRect down(up.left(), up.bottom() + 1, arrows, r.height() - up.height());

    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(r, face);
    p->fillRect(value.adjusted(1, 1, -1, -1), enabled ? QColor(255, 255, 255) : face);
    DrawBevel(p, value, true);
    for (const auto& [rect, dir] : {std::pair{up, 1}, std::pair{down, -1}}) {
        if (rect.isEmpty())
            continue;
        DrawBevel(p, rect, m_nHeldArrow == dir);
        DrawArrow(p, rect.translated(m_nHeldArrow == dir ? 1 : 0, m_nHeldArrow == dir ? 1 : 0), dir > 0, ink);
    }

    // The switch is small: the stock font shrinks until the widest value of the stepping range
    // fits, so every value in it is shown at one size; a wider value set by the host shrinks more.
    const QString text = QString::number(m_lValue);
    QFont font = InternalGetFont() ? CFont(InternalGetFont()->Desc()).Font() : p->font();
    int px = std::max(kMinFontPx, value.height() - 4);
    const auto fits = [&](const QString& s) {
        font.setPixelSize(px);
        return QFontMetrics(font).horizontalAdvance(s) <= value.width() - 3;
    };
    const QString widest = QString::number(SwitchRange{}.min);
    while (px > kMinFontPx && !fits(widest))
        --px;
    while (px > kMinFontPx && !fits(text))
        --px;
    font.setPixelSize(px);
    p->setFont(font);
    p->setPen(ink);
    p->setClipRect(value.adjusted(1, 1, -1, -1));
    p->drawText(value.adjusted(1, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    p->setClipping(false);
    if (m_bFocus)
        p->fillRect(QRect(value.left() + 1, value.bottom() - 1, value.width() - 2, 1), QColor(0, 0, 128));
    p->restore();
}

int CZarnSWButtonCtrl::ArrowAt(POINT pt) const {
    RECT rc;
    GetClientRect(&rc);
    const int width = rc.right - rc.left;
    if (pt.x < rc.right - ArrowColumn(width) || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
        return 0;
    return pt.y < rc.top + (rc.bottom - rc.top) / 2 ? 1 : -1;
}

void CZarnSWButtonCtrl::Step(int steps) {
    const auto next = StepValue(m_lValue, steps);
    if (!next)
        return;
    m_lValue = *next;
    InvalidateControl(nullptr, false);
    // The host sets Value again from its handler; stay alive through it.
    AddRef();
    FireEvent(DISPID_ZARNSW_VALUECHANGED, {VARIANT::I4(0), VARIANT::I4(m_lValue)});
    Release();
}

void CZarnSWButtonCtrl::OnLButtonDown(UINT, POINT pt) {
    if (!GetEnabled())
        return;
    const int dir = ArrowAt(pt);
    if (dir == 0)
        return;
    m_nHeldArrow = dir;
    m_repeat->start(kRepeatDelayMs);
    InvalidateControl(nullptr, false);
    Step(dir);
}

// Quick clicks on an arrow each count.
void CZarnSWButtonCtrl::OnLButtonDblClk(UINT flags, POINT pt) {
    OnLButtonDown(flags, pt);
}

void CZarnSWButtonCtrl::OnLButtonUp(UINT, POINT) {
    StopRepeat();
}

void CZarnSWButtonCtrl::OnRepeat() {
    // A release that went to another window (a box opened meanwhile) ends the repeat too.
    if (m_nHeldArrow == 0 || !GetEnabled() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        StopRepeat();
        return;
    }
    m_repeat->start(kRepeatIntervalMs);
    Step(m_nHeldArrow);
}

void CZarnSWButtonCtrl::StopRepeat() {
    m_repeat->stop();
    if (m_nHeldArrow != 0) {
        m_nHeldArrow = 0;
        InvalidateControl(nullptr, false);
    }
}

void CZarnSWButtonCtrl::OnKeyDown(UINT key, UINT, UINT) {
    if (!GetEnabled())
        return;
    switch (key) {
    case kKeyUp:
        Step(1);
        break;
    case kKeyDown:
        Step(-1);
        break;
    case kKeyPageUp:
        Step(kPageStep);
        break;
    case kKeyPageDown:
        Step(-kPageStep);
        break;
    default:
        break;
    }
}

void CZarnSWButtonCtrl::OnMouseWheel(int delta) {
    if (!GetEnabled())
        return;
    if (const int steps = m_wheel.Add(delta); steps != 0)
        Step(steps);
}

void CZarnSWButtonCtrl::OnSetFocus() {
    m_bFocus = true;
    InvalidateControl(nullptr, false);
}

void CZarnSWButtonCtrl::OnKillFocus() {
    m_bFocus = false;
    StopRepeat();
    InvalidateControl(nullptr, false);
}

void CZarnSWButtonCtrl::OnEnabledChanged() {
    StopRepeat();
    InvalidateControl(nullptr, false);
}

} // namespace panelctl
