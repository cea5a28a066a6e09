#pragma once
// A dialog for the framework's tests that records every handler the framework calls.

#include "fake_control.h"
#include "ui/gdi.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class CTestDlg : public CDialog {
public:
    explicit CTestDlg(int id = 200) : CDialog(id) {}

    std::vector<std::string> log;
    int createResult = 0;
    struct Pad {
        short a, b, c;
    };
    std::vector<Pad> pads;
    std::vector<std::pair<long, long>> longs;
    int clicks = 0;
    std::vector<UINT_PTR> ticks;
    std::function<void(CTestDlg&)> onTimer;
    std::vector<UINT> sysCommands;
    std::vector<std::pair<UINT, UINT>> commands; // (id, code) reaching the command map
    struct Mouse {
        UINT msg;
        UINT flags;
        POINT pt;
    };
    std::vector<Mouse> mouse;
    COLORREF paintColor = RGB(255, 0, 0);
    int paints = 0;

    using CDialog::SetSystemMenuExclusion;

protected:
    int OnCreate() override {
        log.push_back("OnCreate");
        log.push_back(FakeControl::Made().empty() ? "no controls yet" : "controls exist");
        return createResult ? createResult : CDialog::OnCreate();
    }
    void OnDestroy() override { log.push_back("OnDestroy"); }
    bool OnInitDialog() override {
        log.push_back("OnInitDialog");
        return CDialog::OnInitDialog();
    }
    void OnPaint() override {
        CPaintDC dc(this);
        dc.FillSolidRect({0, 0, 4000, 4000}, paintColor);
        ++paints;
    }
    void OnTimer(UINT_PTR id) override {
        ticks.push_back(id);
        if (onTimer)
            onTimer(*this);
    }
    void OnSysCommand(UINT id, LPARAM l) override {
        sysCommands.push_back(id);
        CDialog::OnSysCommand(id, l);
    }
    bool OnCmdMsg(UINT id, UINT code) override {
        commands.push_back({id, code});
        return false;
    }
    void OnLButtonDown(UINT f, POINT p) override { mouse.push_back({WM_LBUTTONDOWN, f, p}); }
    void OnLButtonUp(UINT f, POINT p) override { mouse.push_back({WM_LBUTTONUP, f, p}); }
    void OnRButtonDown(UINT f, POINT p) override { mouse.push_back({WM_RBUTTONDOWN, f, p}); }
    void OnRButtonUp(UINT f, POINT p) override { mouse.push_back({WM_RBUTTONUP, f, p}); }
    void OnMouseMove(UINT f, POINT p) override { mouse.push_back({WM_MOUSEMOVE, f, p}); }

    std::span<const EventSinkRow> GetEventSinkMap() const override {
        static const EventSinkRow rows[] = {
            ON_EVENT(CTestDlg, 301, 1, OnPad),
            ON_EVENT(CTestDlg, 301, 2, OnLong),
            ON_EVENT(CTestDlg, 302, DISPID_CLICK, OnClick),
        };
        return rows;
    }

private:
    void OnPad(short a, short b, short c) { pads.push_back({a, b, c}); }
    void OnLong(long a, long b) { longs.push_back({a, b}); }
    void OnClick() { ++clicks; }
};

// Counts dialog windows being shown, to prove a failed dialog never appeared.
class ShowCounter : public QObject {
public:
    ShowCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QDialog*>(o))
            ++shown;
        return false;
    }
};

// Scripted prompts, the test resource module and the fake control class for each test.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeControl::Register();
        ui::SetPromptService(&prompts);
        ui::SetCurrentResourceModule({":/uitest"});
    }
    void TearDown() override { ui::SetPromptService(nullptr); }

    // Runs dlg modally; `during` runs inside the modal loop. A dialog still open after 5 s ends
    // with -99 so a broken test cannot hang.
    intptr_t RunModal(CDialog& dlg, std::function<void()> during) {
        QObject context;
        QTimer::singleShot(0, &context, [during] { during(); });
        QTimer::singleShot(5000, &context, [&dlg] {
            if (dlg.IsModalRunning())
                dlg.EndDialog(-99);
        });
        return dlg.DoModal();
    }

    static void PumpUntil(const std::function<bool()>& done, int ms = 2000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    ui::ScriptedPrompts prompts;
};
