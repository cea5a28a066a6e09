/*
 * Checks that a window handle stands for one widget as long as that widget lives, and that mouse
 * capture follows such handles.
 */
#include "ui/wnd.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(Hwnd, HandleRoundTripsAndGoesStaleWithItsWidget) {
    auto w = std::make_unique<QWidget>();
    HWND h = ui::HwndFromWidget(w.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ui::HwndFromWidget(w.get()), h);
    EXPECT_EQ(ui::WidgetFromHwnd(h), w.get());
    ui::SetDlgCtrlID(h, 1007);
    EXPECT_EQ(ui::GetDlgCtrlID(h), 1007);
    w.reset();
    // The stale handle is only looked up, never dereferenced.
    EXPECT_EQ(ui::WidgetFromHwnd(h), nullptr);
    EXPECT_EQ(ui::GetDlgCtrlID(h), 0);
    EXPECT_EQ(ui::HwndFromWidget(nullptr), nullptr);
}

TEST(Hwnd, CaptureIsThreadWideAndEndsWithTheWindow) {
    auto a = std::make_unique<QWidget>();
    QWidget b;
    a->show();
    b.show();
    HWND ha = ui::HwndFromWidget(a.get());
    HWND hb = ui::HwndFromWidget(&b);
    EXPECT_EQ(SetCapture(ha), nullptr);
    EXPECT_EQ(GetCapture(), ha);
    EXPECT_EQ(SetCapture(hb), ha);
    EXPECT_EQ(GetCapture(), hb);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Captured again first, so that the null below comes from the window's end and not from
    // ReleaseCapture.
    SetCapture(ha);
    a.reset();
    EXPECT_EQ(GetCapture(), nullptr);
}
