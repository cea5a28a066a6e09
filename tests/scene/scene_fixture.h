#pragma once
// The main dialog made for real (window, scene, sound on the loopback device), with every hosted
// control replaced by a stand-in that records what the dialog sends it, and the scripted prompts
// catching every message box.

#include "app/QuorvelDlg.h"
#include "maindialog.h"
#include "rm/d3drm.h"
#include "rm/testing.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scenetest {

// One automation call a control received.
struct ControlCall {
    int control = 0;
    DISPID dispid = 0;
    WORD flags = 0;
    std::vector<int> args;
    friend bool operator==(const ControlCall&, const ControlCall&) = default;
};
std::ostream& operator<<(std::ostream& os, const ControlCall& c);

// What the recording controls received, in order.
std::vector<ControlCall>& ControlLog();
// Serves the five hosted control kinds from this process, without the control libraries.
void InstallRecordingControls();

// A short mono 16-bit WAV file's bytes.
std::string MonoWave();

// The scene's own picture of the room, as the program loads it.
QImage RoomPicture();

class SceneDialog : public maindialog::Fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void HostControls() override { InstallRecordingControls(); }

    // Creates the window (OnCreate, controls, OnInitDialog); false when creation failed.
    bool CreateDialog();
    // A synchronous repaint of the whole client area.
    void Paint();
    // What the dialog's client area shows.
    const QImage& Surface() const;
    QColor ViewPixel(int x, int y) const;
    // Where the marker's centre is drawn.
    QPointF MarkerPixel() const;
    D3DVECTOR MarkerPosition() const;
    D3DRMVECTOR4D Project(D3DVECTOR p) const;

    // Mouse input to the dialog's window as the user gives it.
    void Press(Qt::MouseButton button, QPoint at, Qt::MouseButtons held);
    void Move(QPoint to, Qt::MouseButtons held);
    void Release(Qt::MouseButton button, QPoint at, Qt::MouseButtons held);

    std::vector<std::string> Messages() const;

    sound::testing::Loopback m_loopback;
    std::unique_ptr<rm::testing::FaultPlan> m_rm;
};

} // namespace scenetest
