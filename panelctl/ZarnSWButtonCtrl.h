#pragma once
// The value switch: shows its Value beside a pair of small up/down arrows. The user steps it
// with the arrows (held arrows repeat), the wheel or the Up/Down keys; each step the user makes
// raises ValueChanged, a Value set by the host raises nothing.

#include "olectl/olecontrol.h"
#include "panelctl/SwitchStep.h"

#include <QFont>
#include <QSize>

#include <future>
#include <map>
#include <memory>

class QTimer;

namespace panelctl {

constexpr DISPID DISPID_ZARNSW_VALUE = 1;
constexpr DISPID DISPID_ZARNSW_VALUECHANGED = 1;

class CZarnSWButtonCtrl : public COleControl {
public:
    CZarnSWButtonCtrl();
    ~CZarnSWButtonCtrl() override;
    AccessibleInfo GetAccessibleInfo() const override;

protected:
    void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) override;
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override;
    void OnMouseWheel(int delta) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnEnabledChanged() override;
    CLSID GetClassID() const override;

private:
    // Which arrow a point is on: +1 up, -1 down, 0 neither.
    int ArrowAt(POINT pt) const;
    void Step(int steps);
    void StopRepeat();
    void OnRepeat();

    int32_t m_lValue = 0;
    int m_nHeldArrow = 0; // the arrow held down, repeating
    bool m_bFocus = false;
    WheelSteps m_wheel;
    std::unique_ptr<QTimer> m_repeat;
    // How each value is set, for the font and box it was measured for: measured once, not on
    // every paint of a changing value.
    struct ValueFit {
        int px;          // the font size at which it fits
        int advance;     // its width at that size
        int digitHeight; // the height of a digit at that size
    };
    QFont m_fitFont;
    QSize m_fitBox;
    int m_nFitPx = 0; // the size at which the widest value of the range fits
    // That size measured ahead of the first paint, for the font and box it was measured for;
    // shared by the switches made while it is measured with the same font and box.
    std::shared_future<int> m_fitAhead;
    QFont m_aheadFont;
    QSize m_aheadBox;
    std::map<int32_t, ValueFit> m_fits;
};

} // namespace panelctl
