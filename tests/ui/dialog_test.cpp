/*
 * Drives the dialog layer from outside and compares what was recorded. CTestDlg logs what its
 * handlers receive, FakeControl plays the hosted control, and prompts records message boxes,
 * menus, file dialogs and modal runs and can answer them from a script. Most tests create the
 * dialog without a modal run, send Qt input or fire control events, and then read the records.
 * Scripted answers have to be queued before the call that takes them and are used up in order.
 * DestroyWindow comes last, as it also releases the controls that FakeControl::Made() lists.
 */
#include "test_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

TEST_F(DialogTest, CreatesItemsInTemplateOrderAtTheirPixelRects) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // Horizontal units are quarters of 6 pixels and vertical ones eighths of 13: 200 * 6 / 4 =
    // 300, and 150 * 13 / 8 = 243.75, rounded to 244.
    EXPECT_EQ(dlg.Widget()->size(), QSize(300, 244)); // 200 x 150 units of 6 x 13
    EXPECT_EQ(dlg.Widget()->windowTitle(), "Host");
    // OnCreate runs before any control exists, OnInitDialog after all of them.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"OnCreate", "no controls yet", "OnInitDialog"}));

    auto& made = FakeControl::Made();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->id, 301);
    // A RECT holds left, top, right and bottom, so this control is 60 wide and 33 high. The QRect
    // of the edit below holds x, y, width and height instead.
    EXPECT_EQ(made[0]->rect, (RECT{15, 16, 75, 49}));
    EXPECT_EQ(made[0]->parent, dlg.GetSafeHwnd());
    // Control 301 is initialised from its stored properties and must not be told to start anew as
    // well; 302 takes the other path.
    ASSERT_TRUE(made[0]->loaded);
    EXPECT_EQ(made[0]->loaded->at("Caption").bstrVal, "Pad");
    EXPECT_FALSE(made[0]->initNew);
    EXPECT_EQ(made[1]->id, 302);
    EXPECT_TRUE(made[1]->initNew);
    EXPECT_EQ(dlg.GetDlgItem(301)->GetSafeHwnd(), made[0]->GetControlWindow());
    EXPECT_EQ(dlg.GetDlgItem(301)->GetControlUnknown(), made[0]);

    // Standard items: an edit without "visible" stays hidden; the combo box holds its strings.
    auto* edit = qobject_cast<QLineEdit*>(ui::WidgetFromHwnd(dlg.GetDlgItem(401)->GetSafeHwnd()));
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(edit->geometry(), QRect(15, 65, 90, 20));
    auto* combo = qobject_cast<QComboBox*>(ui::WidgetFromHwnd(dlg.GetDlgItem(403)->GetSafeHwnd()));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "SMALL");
    EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
    // The same temporary wrapper comes back for the same item.
    EXPECT_EQ(dlg.GetDlgItem(401), dlg.GetDlgItem(401));

    dlg.DestroyWindow();
    EXPECT_EQ(dlg.log.back(), "OnDestroy");
    EXPECT_TRUE(FakeControl::Made().empty()); // the framework released its controls
}

TEST_F(DialogTest, AFailedCreationEndsWithMinusOneAfterOnDestroyAndIsNeverShown) {
    struct Case {
        const char* what;
        int templateId;
        int createResult;
        std::vector<std::string> log;
    } cases[] = {
        {"unregistered control class", 201, 0, {"OnCreate", "no controls yet", "OnDestroy"}},
        {"OnCreate refuses", 200, -1, {"OnCreate", "no controls yet", "OnDestroy"}},
    };
    // Neither log has OnInitDialog: a dialog that could not be built completely is torn down
    // without being initialised, but OnDestroy still runs so that it can undo what OnCreate did.
    for (const Case& c : cases) {
        // Made before the dialog, so that even a brief show during the failed run is counted.
        ShowCounter shows;
        CTestDlg dlg(c.templateId);
        dlg.createResult = c.createResult;
        EXPECT_EQ(dlg.DoModal(), -1) << c.what;
        EXPECT_EQ(dlg.log, c.log) << c.what;
        EXPECT_EQ(shows.shown, 0) << c.what;
        EXPECT_TRUE(prompts.messages.empty()) << c.what;
        // Nothing made before the failure may stay alive.
        EXPECT_TRUE(FakeControl::Made().empty()) << c.what;
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.what;
    }
}

TEST_F(DialogTest, EventsReachTheirSinkRowWithConvertedParameters) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto& made = FakeControl::Made();
    ASSERT_EQ(made.size(), 2u);
    FakeControl* pad = made[0];
    FakeControl* button = made[1];
    // Fired as 32-bit values, the row asks for 16-bit ones.
    pad->Fire(1, {VARIANT::I4(7), VARIANT::I4(15), VARIANT::I2(20)});
    // The string "25" converts to a number, so the row receives 3 and 25.
    pad->Fire(2, {VARIANT::I2(3), VARIANT::Str("25")});
    button->Fire(DISPID_CLICK, {});
    // No row: another dispid, the same dispid from another control, unconvertible parameters.
    pad->Fire(DISPID_CLICK, {});
    button->Fire(1, {VARIANT::I2(1), VARIANT::I2(2), VARIANT::I2(3)});
    pad->Fire(1, {VARIANT::Str("abc"), VARIANT::I2(1), VARIANT::I2(2)});
    // 70000 is above 32767, the largest 16-bit value, so the event is dropped rather than
    // delivered with a truncated number.
    pad->Fire(1, {VARIANT::I4(70000), VARIANT::I2(1), VARIANT::I2(2)});
    // One parameter where the row takes three.
    pad->Fire(1, {VARIANT::I2(1)});

    // A single entry here, and single ones in longs and clicks, show that none of the five events
    // without a matching row got through.
    ASSERT_EQ(dlg.pads.size(), 1u);
    EXPECT_EQ(dlg.pads[0].a, 7);
    EXPECT_EQ(dlg.pads[0].b, 15);
    EXPECT_EQ(dlg.pads[0].c, 20);
    EXPECT_EQ(dlg.longs, (std::vector<std::pair<long, long>>{{3, 25}}));
    EXPECT_EQ(dlg.clicks, 1);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, EnterEscapeAndTheCloseBoxEndTheModalRun) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        intptr_t result;
        std::vector<UINT> sysCommands;
    } cases[] = {
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, IDOK, {}},
        {"keypad Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }, IDOK, {}},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL, {}},
        {"close box", [](QWidget* w) { w->close(); }, IDCANCEL, {SC_CLOSE}},
    };
    // Only the close box passes through the system command handler, as SC_CLOSE, before it
    // cancels; the keys end the run without one.
    for (const Case& c : cases) {
        CTestDlg dlg;
        bool wasVisible = false;
        // The callback runs inside the modal loop. Visibility has to be sampled there, because the
        // window is already destroyed when the result comes back.
        const intptr_t result = RunModal(dlg, [&] {
            wasVisible = dlg.Widget()->isVisible();
            c.act(dlg.Widget());
        });
        EXPECT_TRUE(wasVisible) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(dlg.sysCommands, c.sysCommands) << c.what;
        EXPECT_EQ(dlg.log.back(), "OnDestroy") << c.what;
    }
}

TEST_F(DialogTest, ButtonsAndMenusReachOnCommand) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* cancel = ui::WidgetFromHwnd(dlg.GetDlgItem(IDCANCEL)->GetSafeHwnd());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // A record is the command id and the notification code. A menu choice, further down, arrives
    // with code 0.
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<UINT, UINT>>{{IDCANCEL, BN_CLICKED}}));
    EXPECT_FALSE(dlg.Widget()->isVisible()); // Cancel ended it

    // The dialog has been ended and hidden, but its window still exists, so it can own a menu and
    // receive its command.
    CMenu size;
    ASSERT_TRUE(size.CreatePopupMenu());
    size.AppendMenu(MF_STRING, 102, "LARGE");
    size.AppendMenu(MF_STRING, 103, "MIDDLE");
    size.AppendMenu(MF_STRING | MF_CHECKED, 104, "SMALL");
    EXPECT_EQ(size.GetMenuState(104, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // CheckMenuItem returns the state before the change, so unchecking the checked item gives
    // MF_CHECKED. An id the menu does not have gives 0xFFFFFFFF.
    EXPECT_EQ(size.CheckMenuItem(104, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(size.CheckMenuItem(102, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(size.CheckMenuItem(999, MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(size.GetMenuItemCount(), 3);
    // This index is a position counted from 0, unlike the command ids used above.
    EXPECT_EQ(size.GetMenuString(1), "MIDDLE");

    dlg.commands.clear();
    // The first menu is answered with 103 and the second with 0, which means dismissed.
    // TrackPopupMenu reports success for both, but only the first may produce a command.
    prompts.menuAnswers = {103, 0};
    EXPECT_TRUE(size.TrackPopupMenu(TPM_CENTERALIGN, 455, 145, &dlg));
    EXPECT_TRUE(size.TrackPopupMenu(TPM_CENTERALIGN, 455, 145, &dlg)); // closed without a choice
    ASSERT_EQ(prompts.menus.size(), 2u);
    EXPECT_EQ(prompts.menus[0].flags, TPM_CENTERALIGN);
    EXPECT_EQ(prompts.menus[0].screenPos, QPoint(455, 145));
    EXPECT_EQ(prompts.menus[0].owner, dlg.GetSafeHwnd());
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<UINT, UINT>>{{103, 0}}));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, TimersKeepFiringWhileAPromptOrANestedDialogIsOpen) {
    CTestDlg outer;
    ASSERT_TRUE(outer.Create());
    EXPECT_EQ(outer.SetTimer(1, 10), 1u);

    // Called while the message box is open. It pumps events until three ticks have arrived, so
    // they are counted before the box returns.
    prompts.whileOpen = [&] { PumpUntil([&] { return outer.ticks.size() >= 3; }); };
    AfxMessageBox("Help Dialog");
    EXPECT_GE(outer.ticks.size(), 3u);
    ASSERT_EQ(prompts.messages.size(), 1u);

    // The outer dialog's own ticks end the nested modal run.
    CTestDlg nested(202);
    const size_t before = outer.ticks.size();
    outer.onTimer = [&](CTestDlg& d) {
        // Comparing for equality makes the call happen once, at the third tick after the count was
        // taken; later ticks leave the nested dialog alone.
        if (d.ticks.size() == before + 3)
            nested.EndDialog(5);
    };
    // The callback does nothing, so the result 5 can only come from the outer dialog's timer.
    EXPECT_EQ(RunModal(nested, [] {}), 5);
    EXPECT_GE(outer.ticks.size(), before + 3);

    EXPECT_TRUE(outer.KillTimer(1));
    // The timer is already gone, and a second kill reports that.
    EXPECT_FALSE(outer.KillTimer(1));
    const size_t stopped = outer.ticks.size();
    // Five periods of the 10 ms timer, enough for a tick to show up if it were still running.
    QTest::qWait(50);
    EXPECT_EQ(outer.ticks.size(), stopped);

    // Running timers end with the window.
    outer.SetTimer(2, 5);
    outer.DestroyWindow();
    // Six periods of the 5 ms timer, for the same reason.
    QTest::qWait(30);
    EXPECT_EQ(outer.ticks.size(), stopped);
    EXPECT_FALSE(outer.KillTimer(2));
}

TEST_F(DialogTest, UpdateWindowHasPaintedTheInvalidatedRegionBeforeReturning) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.Widget()));
    // Flushes what showing the window left pending, so that the paint counts below start from a
    // clean state.
    dlg.UpdateWindow();
    QImage* surface = ui::WindowSurface(dlg.GetSafeHwnd());
    ASSERT_TRUE(surface);
    ASSERT_EQ(surface->size(), dlg.Widget()->size());

    // Painting goes to the window's surface, so a hidden window has to be painted just like a
    // visible one. Each pass uses its own colour, so a pixel left from the first cannot satisfy
    // the second.
    for (bool visible : {true, false}) {
        dlg.Widget()->setVisible(visible);
        const COLORREF colour = visible ? RGB(0, 0, 255) : RGB(0, 255, 0);
        dlg.paintColor = colour;
        // White is neither of the two colours, so a pixel that is still white was not painted.
        surface->fill(Qt::white);
        const int paints = dlg.paints;
        // Right and bottom are exclusive: (210, 110) lies inside, x = 199 is the last column
        // before the left edge, and y = 130 is the first row below the rectangle.
        RECT rc{200, 100, 240, 130};
        dlg.InvalidateRect(&rc);
        dlg.UpdateWindow();
        EXPECT_EQ(dlg.paints, paints + 1) << visible;
        EXPECT_EQ(surface->pixel(210, 110), ToQColor(colour).rgb()) << visible;
        // The paint was limited to the invalidated rectangle.
        EXPECT_EQ(surface->pixel(199, 110), qRgb(255, 255, 255)) << visible;
        EXPECT_EQ(surface->pixel(210, 130), qRgb(255, 255, 255)) << visible;
        // Nothing pending: no further paint.
        dlg.UpdateWindow();
        EXPECT_EQ(dlg.paints, paints + 1) << visible;
    }
    // What the window shows is the surface.
    dlg.Widget()->show();
    dlg.paintColor = RGB(10, 20, 30);
    dlg.Invalidate();
    dlg.UpdateWindow();
    EXPECT_EQ(dlg.Widget()->grab().toImage().pixel(150, 200), qRgb(10, 20, 30));
    dlg.DestroyWindow();
}

// The pointer of a drag reports more often than the screen shows a frame: the handler gets its
// moves at most once a frame, the latest position each time, and the last one before the release.
TEST_F(DialogTest, APointerDragReachesTheHandlerOnceAFrameWithTheLatestPosition) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.Widget();
    // Extracts just the move positions, in order of arrival, as presses and releases are recorded
    // in the same list.
    const auto moves = [&] {
        std::vector<POINT> at;
        for (const auto& m : dlg.mouse)
            if (m.msg == WM_MOUSEMOVE)
                at.push_back(m.pt);
        return at;
    };
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
    QElapsedTimer took;
    took.start();
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(w, QPoint(150 + i, 200));
    // Measured rather than assumed, because a slow machine may need several frames for the loop
    // and then rightly sees more moves.
    const qint64 ms = took.elapsed();
    // The first goes through at once; the rest of one frame wait for its end.
    ASSERT_FALSE(moves().empty());
    EXPECT_EQ(moves().front(), (POINT{151, 200}));
    // One move goes out at once, one for each full 16 ms, and one more may fall on a frame
    // boundary. A loop of 5 ms allows 2 moves, one of 40 ms allows 4.
    EXPECT_LE(moves().size(), size_t(2 + ms / 16)) << "moves sent within " << ms << " ms";
    // The held position is delivered once the event loop runs again, so this keeps pumping until
    // the last of the 20 moves has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(moves().back(), (POINT{170, 200}), 1000);

    // A move still waiting for its frame comes before the release; one the program sends itself
    // goes through as it comes and takes the place of the waiting one.
    dlg.mouse.clear();
    QTest::mouseMove(w, QPoint(180, 200));
    QTest::mouseMove(w, QPoint(181, 200));
    QMouseEvent sent(QEvent::MouseMove, QPointF(190, 200), w->mapToGlobal(QPointF(190, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Delivered before the call returns, while a move to (181, 200) may still be held.
    QApplication::sendEvent(w, &sent);
    QTest::mouseMove(w, QPoint(185, 200));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(185, 200));
    ASSERT_GE(dlg.mouse.size(), 3u);
    EXPECT_EQ(dlg.mouse.back().msg, WM_LBUTTONUP);
    const std::vector<POINT> after = moves();
    // What came before the sent move depends on timing, so the comparison starts at it. From there
    // on, 181 must not appear, since the sent move replaced it, and 185 has to be delivered ahead
    // of the release.
    const auto sentAt = std::find(after.begin(), after.end(), POINT{190, 200});
    ASSERT_NE(sentAt, after.end());
    EXPECT_EQ(std::vector<POINT>(sentAt, after.end()), (std::vector<POINT>{{190, 200}, {185, 200}}));
    // Covers two frames of 16 ms, long enough for a forgotten held move to turn up.
    QTest::qWait(40);
    EXPECT_EQ(dlg.mouse.back().msg, WM_LBUTTONUP) << "nothing held arrives after the release";
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MouseMessagesComeFromTheClientAreaOnly) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.Widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 200));
    QTest::mouseMove(w, QPoint(160, 210));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(160, 210));
    ASSERT_GE(dlg.mouse.size(), 3u);
    EXPECT_EQ(dlg.mouse.front().msg, WM_LBUTTONDOWN);
    // The flags describe the state after the event: a press already includes its own button, while
    // the release below no longer does and gives 0.
    EXPECT_EQ(dlg.mouse.front().flags, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(dlg.mouse.front().pt, (POINT{150, 200}));
    EXPECT_EQ(dlg.mouse.back().msg, WM_LBUTTONUP);
    EXPECT_EQ(dlg.mouse.back().flags, 0u);
    EXPECT_EQ(dlg.mouse.back().pt, (POINT{160, 210}));
    // Searched for rather than read at a fixed index, as other moves may be recorded around it.
    bool moved = false;
    for (const auto& m : dlg.mouse)
        moved |= m.msg == WM_MOUSEMOVE && m.pt == POINT{160, 210};
    EXPECT_TRUE(moved);

    // A drag that began on the client area keeps reporting over a control and outside the window.
    dlg.mouse.clear();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(150, 200));
    QTest::mouseMove(w, QPoint(20, 20)); // over control 301
    // The window is 300 x 244, so this point is beyond its left and bottom edges. The position has
    // to arrive as it is, with a negative x, and not clipped to the window.
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 600));
    ASSERT_GE(dlg.mouse.size(), 3u);
    EXPECT_EQ(dlg.mouse[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(dlg.mouse[1].pt, (POINT{20, 20}));
    EXPECT_EQ(dlg.mouse[1].flags, MK_LBUTTON);
    EXPECT_EQ(dlg.mouse.back().msg, WM_LBUTTONUP);
    EXPECT_EQ(dlg.mouse.back().pt, (POINT{-40, 600}));

    // A press on a hosted control is the control's, even when it does not take it.
    dlg.mouse.clear();
    QWidget* control = ui::WidgetFromHwnd(FakeControl::Made()[0]->GetControlWindow());
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    for (const auto& m : dlg.mouse)
        EXPECT_NE(m.msg, WM_LBUTTONDOWN);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, SystemMenuOpensOnAltSpaceAndRightClickOutsideTheExclusion) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* w = dlg.Widget();
    CMenu* menu = dlg.GetSystemMenu(false);
    ASSERT_TRUE(menu);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 0x10, "&About Test...");
    // The two right clicks below are chosen against this rectangle: (50, 50) is inside it and
    // (250, 200) outside.
    dlg.SetSystemMenuExclusion({0, 0, 100, 100});

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    prompts.menuAnswers = {0x10};
    QTest::keyClick(w, Qt::Key_Space, Qt::AltModifier);
    ASSERT_EQ(prompts.menus.size(), 1u);
    // The menu starts out with Close alone, and a separator is recorded as an empty text.
    EXPECT_EQ(prompts.menuTexts[0], (std::vector<std::string>{"Close", "", "&About Test..."}));
    EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{0x10}));

    // Inside the excluded view and on a control: the mouse handlers have it, no menu.
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QWidget* control = ui::WidgetFromHwnd(FakeControl::Made()[1]->GetControlWindow());
    QTest::mouseClick(control, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    // Still just the menu opened from the keyboard. The two mouse records belong to the click in
    // the excluded view; the click on the control left none.
    EXPECT_EQ(prompts.menus.size(), 1u);
    ASSERT_EQ(dlg.mouse.size(), 2u);
    EXPECT_EQ(dlg.mouse[0].msg, WM_RBUTTONDOWN);
    EXPECT_EQ(dlg.mouse[1].msg, WM_RBUTTONUP);

    // Bare client area: the menu; choosing Close closes as Cancel.
    prompts.menuAnswers = {SC_CLOSE};
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(250, 200));
    ASSERT_EQ(prompts.menus.size(), 2u);
    EXPECT_EQ(prompts.menus[1].screenPos, w->mapToGlobal(QPoint(250, 200)));
    // Choosing Close arrives as SC_CLOSE in the system command handler, which leads on to the
    // Cancel command and to hiding the window.
    EXPECT_EQ(dlg.sysCommands, (std::vector<UINT>{0x10, SC_CLOSE}));
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<UINT, UINT>>{{IDCANCEL, BN_CLICKED}}));
    EXPECT_FALSE(w->isVisible());

    // Passing true resets the menu and returns null. The next call then gives a menu with Close
    // only, without the two entries appended above.
    EXPECT_EQ(dlg.GetSystemMenu(true), nullptr);
    EXPECT_EQ(dlg.GetSystemMenu(false)->GetMenuItemCount(), 1);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, AutomationCallsGoToTheHostedControlAndFailuresAreShown) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    FakeControl* control = FakeControl::Made()[0];
    CWnd wrapper;
    ASSERT_TRUE(wrapper.Attach(control->GetControlWindow()));
    EXPECT_EQ(dlg.GetDlgItem(301), &wrapper); // an attached window is found as itself

    VARIANT ret;
    EXPECT_EQ(wrapper.InvokeHelper(3, DISPATCH_METHOD, VT_BOOL, &ret, {VARIANT::I2(1), VARIANT::I2(4)}),
              S_OK);
    EXPECT_EQ(ret.vt, VT_BOOL);
    EXPECT_EQ(ret.boolVal, VARIANT_TRUE);
    EXPECT_EQ(wrapper.SetProperty(DISPID_ENABLED, VARIANT::Bool(true)), S_OK);
    ASSERT_EQ(control->calls.size(), 2u);
    EXPECT_EQ(control->calls[0].args.size(), 2u);
    // The control records the arguments in the order of the call, 4 being the second, and not in
    // the reversed order that DISPPARAMS uses.
    EXPECT_EQ(control->calls[0].args[1].iVal, 4);
    EXPECT_EQ(control->calls[1].flags, DISPATCH_PROPERTYPUT);
    EXPECT_TRUE(prompts.messages.empty());

    // DISP_E_MEMBERNOTFOUND is 0x80020003, the number shown in the message. A failure is both
    // returned to the caller and shown to the user.
    EXPECT_EQ(wrapper.InvokeHelper(DISPID_FAKE_FAILS, DISPATCH_METHOD, VT_EMPTY, nullptr, {}),
              DISP_E_MEMBERNOTFOUND);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Automation call failed: 0x80020003");

    dlg.DestroyWindow();
    // The control is gone: the call fails and says so instead of reaching freed memory.
    EXPECT_TRUE(FAILED(wrapper.SetProperty(DISPID_ENABLED, VARIANT::Bool(true))));
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(DialogTest, CreateControlHostsAControlByClassId) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CWnd extra;
    ASSERT_TRUE(extra.CreateControl(CLSID_FakeControl, "", 0x10000000, {1, 2, 30, 40}, &dlg, 777));
    ASSERT_EQ(FakeControl::Made().size(), 3u);
    EXPECT_TRUE(FakeControl::Made()[2]->initNew);
    EXPECT_EQ(extra.GetDlgCtrlID(), 777);
    FakeControl::Made()[2]->Fire(DISPID_CLICK, {}); // no row for 777
    EXPECT_EQ(dlg.clicks, 0);
    CWnd missing;
    // A class that is not registered makes the call return false; the dialog itself stays usable.
    EXPECT_FALSE(missing.CreateControl(CLSID_Unregistered, "", 0, {0, 0, 1, 1}, &dlg, 778));
    dlg.DestroyWindow();
    // The control added at run time is released with its parent, even though its wrapper is still
    // in scope.
    EXPECT_TRUE(FakeControl::Made().empty());
}

TEST_F(DialogTest, ListBoxFollowsTheListBoxMessages) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CListBox list;
    ASSERT_TRUE(list.Attach(dlg.GetDlgItem(402)->GetSafeHwnd()));
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.AddString("REC00"), 0);
    EXPECT_EQ(list.AddString("REC02"), 1);
    EXPECT_EQ(list.InsertString(1, "REC01"), 1);
    // -1 appends, here at index 3. Index 9 is beyond the end and is refused without changing the
    // list.
    EXPECT_EQ(list.InsertString(-1, "REC03"), 3);
    EXPECT_EQ(list.InsertString(9, "x"), LB_ERR);
    EXPECT_EQ(list.GetCount(), 4);
    CString text;
    // The return value is the length of the text, 5 for REC01.
    EXPECT_EQ(list.GetText(1, text), 5);
    EXPECT_EQ(text, "REC01");
    EXPECT_EQ(list.GetText(4, text), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.SetCurSel(7), LB_ERR);
    // -1 clears the selection, and LB_ERR is its normal answer, as with the Windows message. Only
    // GetCurSel tells this from the refused index 7 above.
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // Returns how many entries remain. With 3 left the last index is 2, so deleting 3 is refused.
    EXPECT_EQ(list.DeleteString(0), 3);
    EXPECT_EQ(list.DeleteString(3), LB_ERR);
    list.SetCurSel(0);
    dlg.commands.clear();
    auto* widget = qobject_cast<QListWidget*>(ui::WidgetFromHwnd(list.GetSafeHwnd()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.Widget()));
    // The layout is otherwise done lazily, and the rectangle read next has to be the final one for
    // the click to hit the entry.
    widget->doItemsLayout();
    const QPoint at = widget->visualItemRect(widget->item(0)).center();
    // A double click as the user makes it: the first click selects, the second doubles it.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<UINT, UINT>>{{402, LBN_DBLCLK}}));
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    dlg.DestroyWindow();
    // The wrapper outlives the window and answers with an error instead of using the destroyed
    // widget.
    EXPECT_EQ(list.GetCount(), LB_ERR);
}

TEST_F(DialogTest, TheApplicationTitleCaptionsItsMessageBoxes) {
    {
        // The application object is the current one for as long as it lives. The inner block ends
        // it, so that AfxGetApp can be seen to return null before the next one is made.
        CWinApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.m_pszAppName, "ui_tests");
        CTestDlg dlg;
        ASSERT_TRUE(dlg.Create());
        // Message boxes take the main window as their owner.
        app.m_pMainWnd = &dlg;
        AfxMessageBox("Help Dialog");
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].caption, "ui_tests");
        EXPECT_EQ(prompts.messages[0].owner, dlg.GetSafeHwnd());
        EXPECT_EQ(prompts.messages[0].type, MB_OK);
        dlg.DestroyWindow();
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    CWinApp named("Named");
    prompts.messageAnswers = {IDNO};
    EXPECT_EQ(AfxMessageBox("Replace?", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The one scripted answer went to the box before; with none left, a yes/no box is answered
    // with IDYES.
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDYES);
    // Index 0 is the box from the block above, as the records were not cleared.
    EXPECT_EQ(prompts.messages[1].caption, "Named");
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
}

TEST_F(DialogTest, EndDialogDuringInitialisationEndsWithoutShowing) {
    struct CQuickDlg : CTestDlg {
        bool OnInitDialog() override {
            CTestDlg::OnInitDialog();
            // Called before the window is shown: DoModal has to return 42 without entering a
            // visible run, although true is returned here.
            EndDialog(42);
            return true;
        }
    } dlg;
    ShowCounter shows;
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(shows.shown, 0);
    EXPECT_EQ(dlg.log.back(), "OnDestroy");
}

TEST_F(DialogTest, AScriptedAnswerEndsANestedDialogWithoutShowingIt) {
    prompts.modalAnswers = {IDOK};
    ShowCounter shows;
    CTestDlg about(202);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(shows.shown, 0);
    // A scripted run still creates, initialises and destroys the dialog; only showing it and
    // waiting for input are left out.
    EXPECT_EQ(about.log,
              (std::vector<std::string>{"OnCreate", "no controls yet", "OnInitDialog", "OnDestroy"}));
    ASSERT_EQ(prompts.modals.size(), 1u);
    EXPECT_EQ(prompts.modals[0].templateId, 202);
    // With no answer left, the next one runs for real.
    CTestDlg next(202);
    EXPECT_EQ(RunModal(next, [&] { next.EndDialog(3); }), 3);
    // Runs are recorded whether they were answered by the script or not.
    EXPECT_EQ(prompts.modals.size(), 2u);
}

TEST_F(DialogTest, IconsAreTheWindowsLargeAndSmallImages) {
    CTestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QImage big(32, 32, QImage::Format_ARGB32), small(16, 16, QImage::Format_ARGB32);
    big.fill(Qt::red);
    small.fill(Qt::blue);
    // SetIcon returns the icon it replaces: null the first time and the same image when it is set
    // again below.
    EXPECT_EQ(dlg.SetIcon(&big, true), nullptr);
    EXPECT_EQ(dlg.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(&small)), 0);
    EXPECT_EQ(dlg.SetIcon(&big, true), &big);
    // The small icon was set between the two large ones, so finding both sizes shows that setting
    // one keeps the other.
    const QList<QSize> sizes = dlg.Widget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    dlg.DestroyWindow();
}

TEST_F(DialogTest, FileDialogsGoThroughThePrompts) {
    // The empty second answer stands for a cancelled dialog, so the save below ends with IDCANCEL.
    prompts.fileAnswers = {"/tmp/a.wav", ""};
    CFileDialog open(true, nullptr, nullptr, OFN_HIDEREADONLY, "Wave files (*.wav) |*.wav|");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/a.wav");
    CFileDialog save(false, "a3d", "path", OFN_OVERWRITEPROMPT, "A3D files|*.a3d|");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ASSERT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_TRUE(prompts.fileDialogs[0].open);
    // The filter is handed on as written, with its bars and blanks.
    EXPECT_EQ(prompts.fileDialogs[0].filter, "Wave files (*.wav) |*.wav|");
    EXPECT_EQ(prompts.fileDialogs[0].flags, OFN_HIDEREADONLY);
    EXPECT_FALSE(prompts.fileDialogs[1].open);
    EXPECT_EQ(prompts.fileDialogs[1].defaultExt, "a3d");
    EXPECT_EQ(prompts.fileDialogs[1].initialName, "path");
}
