#include "ZarnSWButtonCtrl.h"

#include "FocusMark.h"
#include "panelctl/PanelClassIds.h"
#include "PanelKeys.h"
#include "ui/gdi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>

#include <algorithm>
#include <future>
#include <utility>
#include <vector>

namespace panelctl {

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;
constexpr int kPageStep = 10;
constexpr int kMinFontPx = 6;
// The frame and the focus mark around the value: the digits never run under them.
constexpr int kBorder = kFocusMarkWidth;

// The arrows take a narrow column at the right, so the value keeps the most of a small switch.
int ArrowColumn(int width) {
    return std::clamp(width * 3 / 11, std::min(6, width), std::max(width / 2, 1));
}

// The field that shows the value, left of the arrows.
RECT ValueField(const RECT& rc) {
    return {rc.left, rc.top, rc.right - ArrowColumn(rc.right - rc.left), rc.bottom};
}

// Where the digits go: the value field less the focus mark on the left, top and bottom, and on
// the right only the field's frame.
QRect ValueText(const QRect& value) {
    return value.adjusted(kBorder, kBorder - 1, -1, -(kBorder - 1));
}

// The switch is small: a condensed face of its font.
QFont ValueFont(const FONTDESC& desc) {
    QFont font = CFont(desc).Font();
    font.setStretch(QFont::Condensed);
    return font;
}

// The largest size, from `px` down to the smallest, at which `s` fits the box whole. Each size
// tried is a font loaded.
int LargestFit(QFont font, const QSize& box, const QString& s, int px) {
    const auto fits = [&] {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        return fm.horizontalAdvance(s) <= box.width() && fm.ascent() - fm.descent() / 2 <= box.height();
    };
    while (px > kMinFontPx && !fits())
        --px;
    return px;
}

QString WidestValue() {
    return QString::number(SwitchRange{}.min);
}

// The switches that exist, made and ended on the window's thread: a panel's switches show their
// values in one font in fields of one size, and the first one made measures for all of them.
std::vector<const CZarnSWButtonCtrl*>& Switches() {
    static std::vector<const CZarnSWButtonCtrl*> switches;
    return switches;
}

void DrawBevel(QPainter* p, const QRect& r, bool sunken, const QPalette& pal) {
    const QColor light = pal.color(QPalette::Light), shade = pal.color(QPalette::Dark);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), sunken ? shade : light);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), sunken ? shade : light);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), sunken ? light : shade);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), sunken ? light : shade);
}

// A solid triangle as wide as r, pointing up or down, centred in r's height.
void DrawArrow(QPainter* p, const QRectF& r, bool up, const QColor& c) {
    const qreal h = std::min(r.height(), r.width() * 0.75);
    const qreal top = r.top() + (r.height() - h) / 2, bottom = top + h;
    const QPointF tip(r.center().x(), up ? top : bottom);
    const qreal baseY = up ? bottom : top;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(c);
    p->drawPolygon(QPolygonF{QPointF(r.left(), baseY), QPointF(r.right(), baseY), tip});
    p->restore();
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
                      // Only the field changes: the arrows stay as they are drawn.
                      if (n.lVal != m_lValue) {
                          m_lValue = n.lVal;
                          RECT rc;
                          GetClientRect(&rc);
                          const RECT field = ValueField(rc);
                          InvalidateControl(&field, false);
                      }
                      return S_OK;
                  },
                  {}});
    Switches().push_back(this);
}

CZarnSWButtonCtrl::~CZarnSWButtonCtrl() {
    std::erase(Switches(), this);
}

bool CZarnSWButtonCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    // The window's size is known now, a few milliseconds before its first paint: the size the
    // widest value fits at is measured meanwhile on a thread of its own, which loads the fonts
    // it tries there instead of on the window's thread. One thread for all the switches that
    // share a font and field: each thread beside the window's slows it.
    const RECT field = ValueField(RECT{0, 0, cs.cx, cs.cy});
    const QRect text =
        ValueText(QRect(field.left, field.top, field.right - field.left, field.bottom - field.top));
    if (InternalGetFont() && !text.isEmpty()) {
        m_aheadFont = ValueFont(InternalGetFont()->Desc());
        m_aheadBox = text.size();
        for (const CZarnSWButtonCtrl* other : Switches())
            if (other != this && other->m_fitAhead.valid() && other->m_aheadFont == m_aheadFont &&
                other->m_aheadBox == m_aheadBox) {
                m_fitAhead = other->m_fitAhead;
                break;
            }
        if (!m_fitAhead.valid())
            m_fitAhead = std::async(std::launch::async, [desc = InternalGetFont()->Desc(), box = m_aheadBox] {
                             return LargestFit(ValueFont(desc), box, WidestValue(),
                                               std::max(kMinFontPx, box.height()));
                         }).share();
    }
    return COleControl::PreCreateWindow(cs);
}

void CZarnSWButtonCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kPropVersion);
    COleControl::DoPropExchange(pPX);
}

CLSID CZarnSWButtonCtrl::GetClassID() const {
    return CLSID_ZarnSWButton;
}

void CZarnSWButtonCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) {
    QPainter* p = pdc->Painter();
    const QRect r(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height());
    if (r.isEmpty())
        return;
    // Drawn in the desktop's colours, as a spin box is: the value in Text on Base, the arrows in
    // ButtonText on Button, so it reads under a light and a dark palette alike.
    const bool enabled = GetEnabled();
    const QPalette pal = QApplication::palette();
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor face = ToQColor(TranslateColor(GetBackColor()));
    const QColor field = pal.color(group, QPalette::Base);
    const QColor ink = pal.color(group, QPalette::Text);
    const QColor arrowInk =
        enabled ? ToQColor(TranslateColor(GetForeColor())) : pal.color(group, QPalette::ButtonText);
    const RECT shown = ValueField(rcBounds);
    const QRect value(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
    const QRect up(value.right() + 1, r.top(), r.right() - value.right(), r.height() / 2);
    const QRect down(up.left(), up.bottom() + 1, up.width(), r.height() - up.height());

    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(r, face);
    p->fillRect(value, field);
    DrawBevel(p, value, true, pal);
    for (const QRect& rect : {up, down})
        if (!rect.isEmpty())
            DrawBevel(p, rect, m_nHeldArrow == (rect == up ? 1 : -1), pal);

    // The stock font's condensed face, at the largest size at which the widest value of the
    // stepping range fits, so every value in it is shown whole at one size; a wider value set by
    // the host shrinks more.
    const QRect text = ValueText(value);
    const QString number = QString::number(m_lValue);
    QFont font = InternalGetFont() ? ValueFont(InternalGetFont()->Desc()) : p->font();
    if (!InternalGetFont())
        font.setStretch(QFont::Condensed);
    // A value set by the host may be anything: the kept sizes are not let grow without end.
    if (font != m_fitFont || text.size() != m_fitBox || m_fits.size() > 512) {
        m_fitFont = font;
        m_fitBox = text.size();
        const bool measured = m_fitAhead.valid() && m_aheadFont == font && m_aheadBox == text.size();
        m_nFitPx = measured
                       ? std::exchange(m_fitAhead, {}).get()
                       : LargestFit(font, text.size(), WidestValue(), std::max(kMinFontPx, text.height()));
        m_fits.clear();
    }
    auto fit = m_fits.find(m_lValue);
    if (fit == m_fits.end()) {
        const int px = LargestFit(font, text.size(), number, m_nFitPx);
        font.setPixelSize(px);
        // Digits stand on a line centred in the field: their height is the cap height, not the line's.
        const QFontMetrics fm(font);
        fit = m_fits
                  .emplace(m_lValue,
                           ValueFit{px, fm.horizontalAdvance(number), fm.tightBoundingRect("0").height()})
                  .first;
    }
    font.setPixelSize(fit->second.px);
    p->setFont(font);
    p->setPen(ink);
    p->setClipRect(value.adjusted(1, 1, -1, -1));
    const int baseline = text.top() + (text.height() + fit->second.digitHeight) / 2;
    ui::DrawLaidOutText(p, QPointF(text.right() + 1 - fit->second.advance, baseline), number);
    p->setClipping(false);
    if (m_bFocus)
        DrawFocusMark(p, r);
    // The arrows last, so the focus mark never hides them; a new value leaves them as drawn.
    const QRect invalid(rcInvalid.left, rcInvalid.top, rcInvalid.right - rcInvalid.left,
                        rcInvalid.bottom - rcInvalid.top);
    for (const auto& [rect, dir] : {std::pair{up, 1}, std::pair{down, -1}}) {
        if (rect.width() < 3 || rect.height() < 3 || !rect.intersects(invalid))
            continue;
        const int shift = m_nHeldArrow == dir ? 1 : 0;
        DrawArrow(p,
                  QRectF(rect.adjusted(1, 1, -1, -1)).adjusted(0.5, 1.0, -0.5, -1.0).translated(shift, shift),
                  dir > 0, arrowInk);
    }
    p->restore();
}

UINT CZarnSWButtonCtrl::OnGetDlgCode() {
    return DLGC_WANTARROWS;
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
