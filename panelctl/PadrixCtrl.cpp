#include "PadrixCtrl.h"

#include "FocusMark.h"
#include "PanelArgs.h"
#include "panelctl/PanelClassIds.h"
#include "PanelKeys.h"
#include "panelctl/PadGrid.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>

namespace panelctl {

namespace {
const QColor kBack(18, 34, 26);
const QColor kCentre(32, 62, 46);
const QColor kGrid(52, 98, 72);
const QColor kBorder(110, 170, 130);
const QColor kPadPointColor(255, 214, 40);

// The one text argument of a path method.
HRESULT TextArg(std::span<const VARIANT> args, std::string& out) {
    if (args.size() != 1)
        return DISP_E_BADPARAMCOUNT;
    VARIANT v;
    if (HRESULT hr = VariantChangeType(v, args[0], VT_BSTR); FAILED(hr))
        return hr;
    out = std::move(v.bstrVal);
    return S_OK;
}

// The path's line in the palette's highlight colour, lightened to show on the dark pad.
QColor PathInk() {
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight).lighter(130);
}
} // namespace

CPadrixCtrl::CPadrixCtrl() {
    AddDispEntry({"Activate",
                  DISPID_PADRIX_ACTIVATE,
                  VT_I2,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT* result) -> HRESULT {
                      if (!args.empty())
                          return DISP_E_BADPARAMCOUNT;
                      if (!m_bActive) {
                          m_bActive = true;
                          InvalidateControl(nullptr, false);
                      }
                      if (result)
                          *result = VARIANT::I2(0);
                      return S_OK;
                  }});
    AddDispEntry({"SetPoint",
                  DISPID_PADRIX_SETPOINT,
                  VT_BOOL,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT* result) -> HRESULT {
                      std::array<int16_t, 3> a{};
                      if (HRESULT hr = ShortArgs(args, a); FAILED(hr))
                          return hr;
                      // The first argument only ever says "show"; cells off the grid sit on its edge.
                      const int cellA = ClampCell(a[1]);
                      const int cellB = ClampCell(a[2]);
                      // Until the host says better, the place is the cell's middle.
                      m_nValueA = ValueOfCell(cellA);
                      m_nValueB = ValueOfCell(cellB);
                      if (cellA != m_nCellA || cellB != m_nCellB) {
                          // Only the cell the point leaves and the one it enters change.
                          if (m_bActive)
                              InvalidateCell(m_nCellA, m_nCellB);
                          m_nCellA = cellA;
                          m_nCellB = cellB;
                          if (m_bActive)
                              InvalidateCell(m_nCellA, m_nCellB);
                      }
                      if (result)
                          *result = VARIANT::Bool(true);
                      return S_OK;
                  }});
    // The exact place in the pad's two axes, after SetPoint: an arrow steps from there.
    AddDispEntry({"SetValues",
                  DISPID_PADRIX_SETVALUES,
                  VT_EMPTY,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT*) -> HRESULT {
                      std::array<int16_t, 2> a{};
                      if (HRESULT hr = ShortArgs(args, a); FAILED(hr))
                          return hr;
                      m_nValueA = a[0];
                      m_nValueB = a[1];
                      return S_OK;
                  }});
    AddDispEntry({"SetPath",
                  DISPID_PADRIX_SETPATH,
                  VT_EMPTY,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT*) -> HRESULT {
                      std::string text;
                      if (HRESULT hr = TextArg(args, text); FAILED(hr))
                          return hr;
                      m_path = ParsePadPath(text);
                      if (m_nPathMark >= int(m_path.size()))
                          m_nPathMark = -1;
                      m_bPathStale = true;
                      InvalidateControl(nullptr, false);
                      return S_OK;
                  }});
    AddDispEntry({"AddPath",
                  DISPID_PADRIX_ADDPATH,
                  VT_EMPTY,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT*) -> HRESULT {
                      std::string text;
                      if (HRESULT hr = TextArg(args, text); FAILED(hr))
                          return hr;
                      const std::vector<PadPathPoint> more = ParsePadPath(text);
                      if (more.empty())
                          return S_OK;
                      // Only the new end of the line is painted.
                      RECT rc;
                      GetClientRect(&rc);
                      const size_t from = m_path.empty() ? 0 : m_path.size() - 1;
                      m_path.insert(m_path.end(), more.begin(), more.end());
                      QPointF lo = PathPoint(m_path[from], rc), hi = lo;
                      for (size_t i = from + 1; i < m_path.size(); ++i) {
                          const QPointF at = PathPoint(m_path[i], rc);
                          lo = {std::min(lo.x(), at.x()), std::min(lo.y(), at.y())};
                          hi = {std::max(hi.x(), at.x()), std::max(hi.y(), at.y())};
                      }
                      const RECT dirty{int(std::floor(lo.x())) - 2, int(std::floor(lo.y())) - 2,
                                       int(std::ceil(hi.x())) + 3, int(std::ceil(hi.y())) + 3};
                      InvalidateControl(&dirty, false);
                      return S_OK;
                  }});
    AddDispEntry({"SetPathMark",
                  DISPID_PADRIX_SETPATHMARK,
                  VT_EMPTY,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT*) -> HRESULT {
                      if (args.size() != 1)
                          return DISP_E_BADPARAMCOUNT;
                      VARIANT v;
                      if (HRESULT hr = VariantChangeType(v, args[0], VT_I4); FAILED(hr))
                          return hr;
                      const int mark = v.lVal >= 0 && size_t(v.lVal) < m_path.size() ? int(v.lVal) : -1;
                      if (mark != m_nPathMark) {
                          InvalidateMark(m_nPathMark);
                          m_nPathMark = mark;
                          InvalidateMark(m_nPathMark);
                      }
                      return S_OK;
                  }});
}

QPointF CPadrixCtrl::PathPoint(const PadPathPoint& v, const RECT& rcBounds) const {
    return {rcBounds.left + PadPathPosition(rcBounds.Width(), v.first),
            rcBounds.top + PadPathPosition(rcBounds.Height(), v.second)};
}

void CPadrixCtrl::InvalidateMark(int index) {
    if (index < 0 || size_t(index) >= m_path.size())
        return;
    RECT rc;
    GetClientRect(&rc);
    const QPointF at = PathPoint(m_path[size_t(index)], rc);
    const QRect r = QRectF(at - QPointF(6, 6), at + QPointF(6, 6)).toAlignedRect();
    const RECT dirty{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    InvalidateControl(&dirty, false);
}

void CPadrixCtrl::DrawPath(QPainter* p, const RECT& rcBounds) {
    if (m_path.empty())
        return;
    const qreal scale = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QSize size(rcBounds.Width(), rcBounds.Height());
    const QColor ink = GetEnabled() ? PathInk() : PathInk().darker(160);
    if (m_bPathStale || m_pathImage.size() != size * scale || m_pathImage.devicePixelRatio() != scale ||
        m_nPathDrawn > m_path.size()) {
        m_pathImage = QImage(size * scale, QImage::Format_ARGB32_Premultiplied);
        m_pathImage.setDevicePixelRatio(scale);
        m_pathImage.fill(Qt::transparent);
        m_nPathDrawn = 0;
        m_bPathStale = false;
    }
    if (m_nPathDrawn < m_path.size()) {
        const RECT local{0, 0, rcBounds.Width(), rcBounds.Height()};
        QPainter line(&m_pathImage);
        line.setRenderHint(QPainter::Antialiasing);
        // Separate segments stroke several times faster than one joined line; samples on one
        // spot add nothing.
        std::vector<QLineF> segments;
        QPointF from = PathPoint(m_path[m_nPathDrawn > 0 ? m_nPathDrawn - 1 : 0], local);
        for (size_t i = m_nPathDrawn > 0 ? m_nPathDrawn : 1; i < m_path.size(); ++i) {
            const QPointF to = PathPoint(m_path[i], local);
            if (std::abs(to.x() - from.x()) < 0.5 && std::abs(to.y() - from.y()) < 0.5)
                continue;
            segments.emplace_back(from, to);
            from = to;
        }
        line.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::SquareCap));
        line.drawLines(segments.data(), int(segments.size()));
        m_nPathDrawn = m_path.size();
    }
    p->drawImage(QPointF(rcBounds.left, rcBounds.top), m_pathImage);
    if (m_nPathMark >= 0 && size_t(m_nPathMark) < m_path.size()) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(Qt::black, 3.0));
        p->drawEllipse(PathPoint(m_path[size_t(m_nPathMark)], rcBounds), 3.5, 3.5);
        p->setPen(QPen(ink, 1.5));
        p->drawEllipse(PathPoint(m_path[size_t(m_nPathMark)], rcBounds), 3.5, 3.5);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
}

void CPadrixCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kPropVersion);
    COleControl::DoPropExchange(pPX);
}

CLSID CPadrixCtrl::GetClassID() const {
    return CLSID_Padrix;
}

void CPadrixCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT&) {
    QPainter* p = pdc->Painter();
    const int x0 = rcBounds.left, y0 = rcBounds.top;
    const PadAxis across{rcBounds.Width()}, down{rcBounds.Height()};
    const auto cellRect = [&](int a, int b) {
        return QRect(QPoint(x0 + across.CellStart(a), y0 + down.CellStart(b)),
                     QPoint(x0 + across.CellStart(a + 1) - 1, y0 + down.CellStart(b + 1) - 1));
    };
    const bool enabled = GetEnabled();
    const auto dim = [enabled](QColor c) { return enabled ? c : c.darker(160); };

    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(QRect(x0, y0, rcBounds.Width(), rcBounds.Height()), dim(kBack));
    p->fillRect(cellRect(kPadCentreCell, kPadCentreCell), dim(kCentre));
    for (int c = 1; c < kPadCells; ++c) {
        p->fillRect(QRect(x0 + across.CellStart(c), y0, 1, rcBounds.Height()), dim(kGrid));
        p->fillRect(QRect(x0, y0 + down.CellStart(c), rcBounds.Width(), 1), dim(kGrid));
    }
    DrawPath(p, rcBounds);
    if (m_bActive) {
        // Inset from the grid lines so the point reads as sitting in its cell.
        QRect r = cellRect(m_nCellA, m_nCellB).adjusted(2, 2, -1, -1);
        if (r.width() < 1 || r.height() < 1)
            r = cellRect(m_nCellA, m_nCellB);
        p->fillRect(r, dim(kPadPointColor));
    }
    p->setPen(dim(kBorder));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(x0, y0, rcBounds.Width() - 1, rcBounds.Height() - 1));
    if (m_bFocus)
        DrawFocusMark(p, QRect(x0, y0, rcBounds.Width(), rcBounds.Height()));
    p->restore();
}

void CPadrixCtrl::InvalidateCell(int cellA, int cellB) {
    RECT rc;
    GetClientRect(&rc);
    const PadAxis across{rc.right - rc.left}, down{rc.bottom - rc.top};
    // One pixel more each way: the border and the next grid line frame the cell.
    const RECT cell{across.CellStart(cellA) - 1, down.CellStart(cellB) - 1, across.CellStart(cellA + 1) + 1,
                    down.CellStart(cellB + 1) + 1};
    InvalidateControl(&cell, false);
}

void CPadrixCtrl::Pick(int cellA, int cellB) {
    m_nPickA = cellA;
    m_nPickB = cellB;
    // The host answers with SetPoint, which may come back into this control; stay alive for it.
    FirePoint(ValueOfCell(cellA), ValueOfCell(cellB));
}

void CPadrixCtrl::FirePoint(int16_t valueA, int16_t valueB) {
    AddRef();
    FireEvent(DISPID_PADRIX_POINTCHANGED, {VARIANT::I2(0), VARIANT::I2(valueA), VARIANT::I2(valueB)});
    Release();
}

void CPadrixCtrl::OnLButtonDown(UINT, POINT pt) {
    if (!GetEnabled())
        return;
    RECT rc;
    GetClientRect(&rc);
    m_bTracking = true;
    Pick(PadAxis{rc.right - rc.left}.CellAt(pt.x - rc.left),
         PadAxis{rc.bottom - rc.top}.CellAt(pt.y - rc.top));
}

void CPadrixCtrl::OnMouseMove(UINT flags, POINT pt) {
    if (!m_bTracking)
        return;
    if (!(flags & MK_LBUTTON) || !GetEnabled()) { // the release went elsewhere
        m_bTracking = false;
        return;
    }
    RECT rc;
    GetClientRect(&rc);
    // Dragging past the edge keeps the edge cell, as the pointer still means "that far".
    const int a = PadAxis{rc.right - rc.left}.CellAt(pt.x - rc.left);
    const int b = PadAxis{rc.bottom - rc.top}.CellAt(pt.y - rc.top);
    if (a != m_nPickA || b != m_nPickB)
        Pick(a, b);
}

void CPadrixCtrl::OnLButtonUp(UINT, POINT) {
    m_bTracking = false;
}

void CPadrixCtrl::OnKeyDown(UINT key, UINT, UINT) {
    if (!GetEnabled())
        return;
    // One axis only: the other is reported where it is, not snapped to its cell's middle.
    int16_t a = m_nValueA, b = m_nValueB;
    switch (key) {
    case kKeyLeft:
        a = NextCellValue(a, -1);
        break;
    case kKeyRight:
        a = NextCellValue(a, +1);
        break;
    case kKeyUp:
        b = NextCellValue(b, -1);
        break;
    case kKeyDown:
        b = NextCellValue(b, +1);
        break;
    default:
        return;
    }
    if (a != m_nValueA || b != m_nValueB)
        FirePoint(a, b);
}

UINT CPadrixCtrl::OnGetDlgCode() {
    return DLGC_WANTARROWS;
}

void CPadrixCtrl::OnSetFocus() {
    m_bFocus = true;
    InvalidateControl(nullptr, false);
}

void CPadrixCtrl::OnKillFocus() {
    m_bFocus = false;
    m_bTracking = false;
    InvalidateControl(nullptr, false);
}

void CPadrixCtrl::OnEnabledChanged() {
    m_bTracking = false;
    InvalidateControl(nullptr, false);
}

} // namespace panelctl
