// The scene's objects as the dialog makes them (window creation, first paint, first load), every
// failure message with the steps that still run, the paint, and the release at the end.

#include "scene_fixture.h"
#include "ui/gdi.h"
#include "ui/resource.h"

#include <gmock/gmock.h>

#include <QPainter>
#include <QTest>

namespace scenetest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

const char* const kSetupFailed = "設定場景物件錯誤會";

QImage PanelPicture() {
    return ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND").convertToFormat(QImage::Format_RGB32);
}

// The pixels of `in` where two pictures of the view differ.
int Changed(const QImage& a, const QImage& b, QRect in) {
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += a.pixelColor(x, y) != b.pixelColor(x, y);
    return n;
}

TEST_F(SceneDialog, WindowCreationStopsAtTheFirstFailedSceneStep) {
    struct Case {
        const char* pattern;
        int nth;
        const char* message;
        const char* notCalled; // the next step
    };
    const Case cases[] = {
        {"Direct3DRMCreate", 1, "Direct3DRMCreate() failed!", "IDirect3DRM::CreateFrame"},
        {"IDirect3DRM::CreateFrame", 1, "CreateFrame() failed!", "IDirect3DRMFrame::SetPosition"},
        {"IDirect3DRM::CreateFrame", 2, "CreateFrame() FAILED!", "IDirect3DRMFrame::SetPosition"},
        {"IDirect3DRMFrame::SetPosition", 1, "SetPosition() failed!", "DirectDrawCreateClipper"},
        {"DirectDrawCreateClipper", 1, "DirectDrawCreate() failed!", "IDirectDrawClipper::SetHWnd"},
        {"IDirectDrawClipper::SetHWnd", 1, "SetHWnd() failed!", "CreateDeviceFromClipper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        m_rm->Fail(c.pattern, E_FAIL, c.nth - 1, 1);
        EXPECT_FALSE(CreateDialog());
        EXPECT_THAT(Messages(), ElementsAre(c.message));
        EXPECT_EQ(m_rm->Count(c.notCalled), 0);
        // The teardown after the failed creation gave back whatever had been made.
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMFrame"), 0);
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRM"), 0);
        EXPECT_EQ(rm::testing::LiveObjects("IDirectDrawClipper"), 0);
    }
}

TEST_F(SceneDialog, FirstPaintSetsUpOnce) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    Paint();
    EXPECT_EQ(m_rm->Count("CreateDeviceFromClipper"), 1);
    EXPECT_EQ(m_rm->Count("CreateViewport"), 1);
    EXPECT_EQ(m_rm->Count("SetOrientation"), 1);
    ASSERT_NE(m_dlg->m_pDevice, nullptr);
    EXPECT_EQ(m_dlg->m_pDevice->GetWidth(), 300u);
    EXPECT_EQ(m_dlg->m_pDevice->GetHeight(), 300u);
    EXPECT_EQ(m_dlg->m_pDevice->GetQuality(), D3DRMRENDER_GOURAUD);
    EXPECT_EQ(m_dlg->m_pDevice->GetShades(), 256u);
    EXPECT_EQ(m_dlg->m_pViewport->GetBack(), 5000.0f);
    D3DVECTOR camera;
    m_dlg->m_pCamera->GetPosition(m_dlg->m_pScene, &camera);
    EXPECT_EQ(camera.z, -3.0f);
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SceneDialog, FailedDeviceOrViewportIsReportedTwiceAndNeverRetried) {
    struct Case {
        const char* pattern;
        const char* message;
    };
    const Case cases[] = {
        {"CreateDeviceFromClipper", "CreateDeviceFromClipper() failed!"},
        {"CreateViewport", "CreateViewport() failed!"},
        {"SetBack", "SetBack() failed!"},
    };
    const QImage panel = PanelPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        m_rm->Fail(c.pattern, E_FAIL);
        ASSERT_TRUE(CreateDialog());
        Paint();
        Paint();
        EXPECT_THAT(Messages(), ElementsAre(c.message, "SetDeviceAndViewport() failed!"));
        EXPECT_EQ(m_rm->Count("CreateDeviceFromClipper"), 1);
        EXPECT_EQ(m_dlg->m_pDevice, nullptr);
        EXPECT_EQ(m_dlg->m_pViewport, nullptr);
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMDevice"), 0);
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMViewport"), 0);
        EXPECT_EQ(m_rm->Count("SetQuality"), 0) << "no device, no quality";
        EXPECT_EQ(m_rm->Count("SetOrientation"), 1) << "the scene setup still runs";
        // Without a view the panel shows through where the view would be.
        EXPECT_EQ(m_rm->Count("Clear"), 0);
        EXPECT_EQ(Surface().pixelColor(150, 150), panel.pixelColor(150, 150));
        // Nothing to pick either.
        Press(Qt::LeftButton, {150, 150}, Qt::NoButton);
        EXPECT_FALSE(m_dlg->m_bLeftDrag);
    }
}

TEST_F(SceneDialog, RenderQualityFailureSkipsTheShades) {
    m_rm->Fail("IDirect3DRMDevice::SetQuality", E_FAIL);
    ASSERT_TRUE(CreateDialog());
    Paint();
    EXPECT_THAT(Messages(), ElementsAre("SetQuality failed!"));
    EXPECT_EQ(m_rm->Count("SetShades"), 0);
    EXPECT_EQ(m_rm->Count("SetOrientation"), 1);
}

TEST_F(SceneDialog, SceneSetupFailureEndsTheSetupAndGivesBackItsObjects) {
    struct Case {
        const char* pattern;
        int nth;
        const char* message;
        const char* notCalled; // a later step
        int framesReleased, lightsReleased;
    };
    // The camera's first placement and the scene and camera frames come from window creation.
    const Case cases[] = {
        {"IDirect3DRM::CreateFrame", 3, "CreateFrame() failed!", "CreateLightRGB", 0, 0},
        {"CreateLightRGB", 1, "CreateLightRGB() failed!", "AddLight", 1, 0},
        {"AddLight", 1, "AddLight() failed!", "LoadTexture", 1, 1},
        {"CreateLightRGB", 2, "CreateLightRGB failed!", "LoadTexture", 1, 1},
        {"AddLight", 2, "Addlight() failed!", "LoadTexture", 1, 2},
        {"IDirect3DRMFrame::SetPosition", 2, "SetPosition() failed!", "SetOrientation", 1, 2},
        {"SetOrientation", 1, "SetOrientation() failed!", "", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        m_rm->Fail(c.pattern, E_FAIL, c.nth - 1, 1);
        ASSERT_TRUE(CreateDialog());
        Paint();
        EXPECT_THAT(Messages(), ElementsAre(c.message, kSetupFailed));
        if (*c.notCalled) {
            EXPECT_EQ(m_rm->Count(c.notCalled), 0);
        }
        EXPECT_EQ(m_rm->Count("IDirect3DRMFrame::Release"), c.framesReleased);
        EXPECT_EQ(m_rm->Count("IDirect3DRMLight::Release"), c.lightsReleased);
        Paint();
        EXPECT_EQ(Messages().size(), 2u) << "a failed setup is not tried again";
    }
}

TEST_F(SceneDialog, MissingRoomPictureIsReportedAndTheSetupGoesOn) {
    for (const char* pattern : {"LoadTexture", "SetSceneBackgroundImage"}) {
        SCOPED_TRACE(pattern);
        TearDown();
        SetUp();
        m_rm->Fail(pattern, E_FAIL);
        ASSERT_TRUE(CreateDialog());
        Paint();
        EXPECT_THAT(Messages(), ElementsAre("LoadTexture() failed!"));
        EXPECT_EQ(m_rm->Count("SetOrientation"), 1);
        EXPECT_EQ(Surface().pixelColor(150, 150), QColor(Qt::black)) << "no background image";
    }
}

TEST_F(SceneDialog, BeforeAnySoundTheViewShowsTheRoomAndNoMarker) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    // The room picture stretched over the view, and nothing drawn over it.
    const QImage room = RoomPicture().scaled(300, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(Changed(Surface(), room, {0, 0, 300, 300}), 0);
    // Beyond the view the panel picture is shown.
    const QImage panel = PanelPicture();
    EXPECT_EQ(Surface().pixelColor(305, 5), panel.pixelColor(305, 5));
}

TEST_F(SceneDialog, MarkerIsDrawnWhereItsPositionProjects) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    const QImage room = Surface().copy();
    m_dlg->CreateMarker();
    m_dlg->SetSourcePosition(0, 0, 0);
    EXPECT_THAT(Messages(), IsEmpty());

    D3DVECTOR origin{0.28f, -0.02f, 0.0f};
    const D3DRMVECTOR4D s = Project(origin);
    const QPoint centre(qRound(s.x / s.w), qRound(s.y / s.w));
    // The camera looks along +z with the scene's +x up and its -y to the right.
    EXPECT_NEAR(s.x / s.w, 150 + 100 * 0.02, 0.01);
    EXPECT_NEAR(s.y / s.w, 150 - 100 * 0.28, 0.01);
    EXPECT_EQ(ViewPixel(centre.x(), centre.y()), QColor(Qt::white));
    const QRect around(centre - QPoint(10, 10), QSize(21, 21));
    const int drawn = Changed(Surface(), room, around);
    EXPECT_GT(drawn, 40);
    // Beside the marker and its glow ring only its cues change the room: the drop line and the
    // shadow on the floor straight below it, darker than the room there.
    D3DVECTOR below{-0.94f, -0.02f, 0.0f};
    const D3DRMVECTOR4D f = Project(below);
    const QPoint floor(qRound(f.x / f.w), qRound(f.y / f.w));
    EXPECT_EQ(floor.x(), centre.x());
    const QRect column(centre.x() - 15, centre.y() - 15, 31, floor.y() - centre.y() + 25);
    EXPECT_EQ(Changed(Surface(), room, {0, 0, 300, 300}), Changed(Surface(), room, column))
        << "the marker and its cues are drawn there alone";
    EXPECT_LT(ViewPixel(floor.x(), floor.y()).lightness(), room.pixelColor(floor).lightness() - 20)
        << "the shadow";
    EXPECT_LT(ViewPixel(centre.x(), (centre.y() + floor.y()) / 2).lightness(),
              room.pixelColor(centre.x(), (centre.y() + floor.y()) / 2).lightness())
        << "the drop line";

    m_dlg->SetSourcePosition(30, 40, 0);
    const QPointF moved = MarkerPixel();
    EXPECT_NEAR(moved.x(), centre.x() - 40 * 100 * 0.018666666666666668, 0.6);
    EXPECT_NEAR(moved.y(), centre.y() - 30 * 100 * 0.019, 0.6);
    EXPECT_EQ(Changed(Surface(), room, around), 0);
    EXPECT_EQ(ViewPixel(qRound(moved.x()), qRound(moved.y())), QColor(Qt::white));
}

// A move repaints only around the marker's old and new places; what the view then shows is what
// a repaint of the whole view shows, wherever the marker goes: across, far down the room's
// depth and back, to the corners where its drop line is longest or shortest.
TEST_F(SceneDialog, AMoveLeavesTheViewAsAWholeRepaintWouldDrawIt) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    m_dlg->CreateMarker();
    m_dlg->SetSourcePosition(0, 0, 0);
    struct To {
        float u, v, w;
    };
    const To path[] = {{0, 3, 0},    {0, 60, 0},  {60, -60, 0}, {-60, -60, 60}, {-60, 60, -60},
                       {10, 0, -60}, {10, 0, 60}, {59, 59, 59}, {0, 0, 0},      {-1, 1, 2}};
    for (const To& to : path) {
        SCOPED_TRACE(testing::Message() << to.u << " " << to.v << " " << to.w);
        m_dlg->SetSourcePosition(to.u, to.v, to.w);
        const QImage moved = Surface().copy();
        Paint();
        EXPECT_EQ(Changed(moved, Surface(), {0, 0, 300, 300}), 0);
    }
}

// A view left still gives its device's buffers back; the window keeps showing the picture, and
// the next move draws into new buffers what a whole repaint draws, the marker included.
TEST_F(SceneDialog, AStillViewLetsItsBuffersGoAndDrawsAlikeAfter) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    m_dlg->CreateMarker();
    m_dlg->SetSourcePosition(20, -10, 5);
    ASSERT_FALSE(rm::testing::DeviceImage(m_dlg->m_pDevice).isNull());
    const QImage shown = Surface().copy();
    QTest::qWait(1300);
    EXPECT_TRUE(rm::testing::DeviceImage(m_dlg->m_pDevice).isNull());
    EXPECT_EQ(Changed(shown, Surface(), {0, 0, 300, 300}), 0) << "the window still shows the view";

    m_dlg->SetSourcePosition(-30, 40, -20);
    EXPECT_FALSE(rm::testing::DeviceImage(m_dlg->m_pDevice).isNull());
    const QImage moved = Surface().copy();
    Paint();
    EXPECT_EQ(Changed(moved, Surface(), {0, 0, 300, 300}), 0);
    EXPECT_EQ(ViewPixel(qRound(MarkerPixel().x()), qRound(MarkerPixel().y())), QColor(Qt::white));
}

TEST_F(SceneDialog, PaintDuringADragLeavesThePanelPictureOut) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    const QImage panel = PanelPicture();
    const QPoint spot(305, 5);
    ASSERT_EQ(Surface().pixelColor(spot), panel.pixelColor(spot));
    ASSERT_NE(panel.pixelColor(spot), QColor(Qt::magenta));

    int updates = m_rm->Count("IDirect3DRMDevice::Update");
    for (BOOL* moved : {&m_dlg->m_bLeftMoved, &m_dlg->m_bRightMoved}) {
        QImage* surface = ui::WindowSurface(m_dlg->GetSafeHwnd());
        ui::SuspendPainters(surface);
        surface->setPixelColor(spot, Qt::magenta);
        *moved = TRUE;
        Paint();
        EXPECT_EQ(Surface().pixelColor(spot), QColor(Qt::magenta));
        EXPECT_EQ(m_rm->Count("IDirect3DRMDevice::Update"), updates + 1) << "the view is still drawn";
        updates = m_rm->Count("IDirect3DRMDevice::Update");
        *moved = FALSE;
    }
    Paint();
    EXPECT_EQ(Surface().pixelColor(spot), panel.pixelColor(spot));
}

TEST_F(SceneDialog, MarkerStepsThatFailAreReportedAndTheRestStillRun) {
    struct Case {
        const char* pattern;
        const char* message;
        std::vector<const char*> skipped;
    };
    const Case cases[] = {
        {"CreateMeshBuilder", "CreateMeshBuilder() failed!", {"IDirect3DRMMeshBuilder::Load", "AddVisual"}},
        {"IDirect3DRMMeshBuilder::Load", "Load() failed!", {}},
        {"IDirect3DRMMeshBuilder::SetColorRGB", "SetColorRGB() failed!", {}},
        {"IDirect3DRMMeshBuilder::SetQuality", "SetQuality() failed!", {}},
        {"CreateMesh", "CreateMesh() failed!", {"AddVisual"}},
        {"IDirect3DRM::CreateFrame", "CreateFrame() failed!", {"AddVisual", "IDirect3DRMFrame::SetPosition"}},
        {"AddVisual", "AddVisual() failed!", {}},
        {"IDirect3DRMFrame::SetPosition", "SetPosition() failed!", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TearDown();
        SetUp();
        ASSERT_TRUE(CreateDialog());
        Paint();
        m_rm->ClearCalls();
        ControlLog().clear();
        m_rm->Fail(c.pattern, E_FAIL, 0, 1);
        m_dlg->CreateMarker();
        EXPECT_THAT(Messages(), ElementsAre(c.message));
        for (const char* s : c.skipped)
            EXPECT_EQ(m_rm->Count(s), 0) << s;
        EXPECT_THAT(ControlLog(),
                    ElementsAre(ControlCall{CQuorvelDlg::IDC_PAD_TOP, 1, DISPATCH_METHOD, {}},
                                ControlCall{CQuorvelDlg::IDC_PAD_FRONT, 1, DISPATCH_METHOD, {}},
                                ControlCall{CQuorvelDlg::IDC_PAD_LEFT, 1, DISPATCH_METHOD, {}}));
    }
}

TEST_F(SceneDialog, MarkerStartsAtTheFarCornerUntilTheSourceIsPlaced) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    m_dlg->CreateMarker();
    EXPECT_THAT(Messages(), IsEmpty());
    const D3DVECTOR p = MarkerPosition();
    EXPECT_EQ(p.x, 1.42f);
    EXPECT_EQ(p.y, -1.14f);
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(m_rm->Count("IDirect3DRMMeshBuilder::Release"), 1);
    EXPECT_GT(m_dlg->m_pMarkerMesh->GetFaceCount(), 0u);
}

TEST_F(SceneDialog, DestroyReleasesEverythingInOrder) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    m_dlg->CreateMarker();
    m_rm->ClearCalls();
    m_dlg->DestroyWindow();
    std::vector<std::string> releases;
    for (const std::string& c : m_rm->Ops())
        if (c.ends_with("::Release"))
            releases.push_back(c);
    EXPECT_THAT(releases, ElementsAre("IDirect3DRMFrame::Release", "IDirect3DRMFrame::Release",
                                      "IDirect3DRMViewport::Release", "IDirect3DRMDevice::Release",
                                      "IDirect3DRM::Release", "IDirectDrawClipper::Release",
                                      "IDirect3DRMFrame::Release", "IDirect3DRMMesh::Release"));
    EXPECT_EQ(m_dlg->m_pScene, nullptr);
    EXPECT_EQ(m_dlg->m_pMarkerMesh, nullptr);
    for (const char* kind :
         {"IDirect3DRMFrame", "IDirect3DRMMesh", "IDirect3DRMDevice", "IDirect3DRMViewport", "IDirect3DRM",
          "IDirectDrawClipper", "IDirect3DRMLight", "IDirect3DRMTexture"})
        EXPECT_EQ(rm::testing::LiveObjects(kind), 0) << kind;
}

} // namespace
} // namespace scenetest
