#pragma once
// The 2-D position pad: a 7 x 7 grid of ten-unit cells, the first axis left to right and the
// second top to bottom. The host shows the source's cell with SetPoint and may tell its exact
// place with SetValues; a pick reports the picked cell's value in sound units through
// PointChanged, an arrow key the next cell on one axis and the other axis as it was.

#include "olectl/olecontrol.h"
#include "panelctl/PadPath.h"

#include <QImage>

#include <vector>

namespace panelctl {

constexpr DISPID DISPID_PADRIX_ACTIVATE = 1;
constexpr DISPID DISPID_PADRIX_SETPOINT = 3;
constexpr DISPID DISPID_PADRIX_SETVALUES = 4;
// The path in the pad's plane: SetPath replaces it, AddPath adds samples at its end (text as
// panelctl/PadPath.h reads it), SetPathMark rings one of its samples (-1: none).
constexpr DISPID DISPID_PADRIX_SETPATH = 7;
constexpr DISPID DISPID_PADRIX_ADDPATH = 8;
constexpr DISPID DISPID_PADRIX_SETPATHMARK = 9;
constexpr DISPID DISPID_PADRIX_POINTCHANGED = 1;

class CPadrixCtrl : public COleControl {
public:
    CPadrixCtrl();
    AccessibleInfo GetAccessibleInfo() const override;

protected:
    void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnEnabledChanged() override;
    CLSID GetClassID() const override;

private:
    void Pick(int cellA, int cellB);
    void FirePoint(int16_t valueA, int16_t valueB);
    // Repaints one cell, grid lines included.
    void InvalidateCell(int cellA, int cellB);
    // The path's line, kept in a picture of its own so a long path is drawn once.
    void DrawPath(QPainter* p, const RECT& rcBounds);
    QPointF PathPoint(const PadPathPoint& v, const RECT& rcBounds) const;
    void InvalidateMark(int index);

    std::vector<PadPathPoint> m_path;
    int m_nPathMark = -1;
    QImage m_pathImage; // the line for the bounds and scale it was drawn at
    size_t m_nPathDrawn = 0;
    bool m_bPathStale = true; // the whole line is to be drawn again

    bool m_bActive = false; // shows the point once the host has activated the pad
    int m_nCellA = 3;       // the shown point, inside the grid
    int m_nCellB = 3;
    int16_t m_nValueA = 5; // the shown place in sound units: SetValues', or the cell's middle
    int16_t m_nValueB = 5;
    bool m_bTracking = false;
    int m_nPickA = -1; // the last cell reported during a drag
    int m_nPickB = -1;
    bool m_bFocus = false;
};

} // namespace panelctl
