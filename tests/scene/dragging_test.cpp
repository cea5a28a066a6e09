// Grabbing the marker with real mouse input on the dialog's window.

#include "scene_fixture.h"
#include "SourceMapping.h"

#include <gmock/gmock.h>

#include <cmath>

namespace scenetest {
namespace {

using testing::IsEmpty;

// The view's depth for a point at distance d along the view axis (front 1, back 5000).
double DepthAt(double d) {
    return 5000.0 / (5000.0 - 1.0) * (1.0 - 1.0 / d);
}
// The distance for a depth value.
double DistanceAt(double depth) {
    return 1.0 / (1.0 - depth * (5000.0 - 1.0) / 5000.0);
}

class Dragging : public SceneDialog {
protected:
    void SetUp() override {
        SceneDialog::SetUp();
        ASSERT_TRUE(CreateDialog());
        Paint();
        m_dlg->CreateMarker();
        m_dlg->SetSourcePosition(0, 0, 0);
    }
    QPoint MarkerAt() const {
        const QPointF p = MarkerPixel();
        return {qRound(p.x()), qRound(p.y())};
    }
    SoundPosition Stored() const { return {m_dlg->m_nPosX, m_dlg->m_nPosY, m_dlg->m_nPosZ}; }
    // Puts the marker on the camera's axis, where the view's centre pixel shows it.
    void OnAxis() { m_dlg->SetSourcePosition(SceneXToU(0), SceneYToV(0), 0); }
};

TEST_F(Dragging, LeftDragMovesTheProjectionByThePointerAtTheSameDepth) {
    const QPoint start = MarkerAt();
    const D3DRMVECTOR4D before = Project(MarkerPosition());
    Press(Qt::LeftButton, start, Qt::NoButton);
    ASSERT_TRUE(m_dlg->m_bLeftDrag);
    EXPECT_EQ(m_dlg->m_nLastX, start.x());
    EXPECT_EQ(m_dlg->m_nLastY, start.y());

    Move(start + QPoint(10, 0), Qt::LeftButton);
    const D3DRMVECTOR4D after = Project(MarkerPosition());
    EXPECT_NEAR(after.x / after.w, before.x / before.w + 10, 1e-3);
    EXPECT_NEAR(after.y / after.w, before.y / before.w, 1e-3);
    EXPECT_NEAR(after.z / after.w, before.z / before.w, 1e-6);
    // 10 pixels at the marker's depth are 0.1 scene units along -y: X = trunc(0.1 * 53.57...).
    EXPECT_EQ(Stored(), (SoundPosition{5, 0, 0}));
    EXPECT_TRUE(m_dlg->m_bLeftMoved);
    EXPECT_EQ(m_dlg->m_nLastX, start.x() + 10);
    EXPECT_EQ(ViewPixel(MarkerAt().x(), MarkerAt().y()), QColor(Qt::white));
    EXPECT_THAT(m_prompts.messages, IsEmpty());
}

TEST_F(Dragging, RightDragOnTheAxisChangesOnlyTheDepth) {
    OnAxis();
    const QPoint start = MarkerAt();
    EXPECT_EQ(start, QPoint(150, 150));
    Press(Qt::RightButton, start, Qt::NoButton);
    ASSERT_TRUE(m_dlg->m_bRightDrag);

    const D3DRMVECTOR4D before = Project(MarkerPosition());
    Move(start + QPoint(7, 1), Qt::RightButton); // the horizontal motion is not used
    const D3DVECTOR p = MarkerPosition();
    const D3DRMVECTOR4D after = Project(p);
    EXPECT_NEAR(after.z / after.w, before.z / before.w + 0.001, 1e-6);
    EXPECT_NEAR(p.z, DistanceAt(DepthAt(3.0) + 0.001) - 3.0, 1e-4);
    EXPECT_NEAR(p.x, 0.0f, 1e-6);
    EXPECT_NEAR(p.y, 0.0f, 1e-6);
    EXPECT_EQ(Stored(), (SoundPosition{-1, -14, 0}));
    EXPECT_TRUE(m_dlg->m_bRightMoved);
    EXPECT_FALSE(m_dlg->m_bLeftMoved);

    // Downward moves the marker away from the camera.
    Move(start + QPoint(7, 21), Qt::RightButton);
    EXPECT_NEAR(MarkerPosition().z, DistanceAt(DepthAt(3.0) + 0.021) - 3.0, 1e-3);
    EXPECT_EQ(m_dlg->m_nPosZ, static_cast<int>(std::trunc(MarkerPosition().z * 60)));
}

TEST_F(Dragging, DraggingFarStopsAtTheLimits) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint by;
        SoundPosition at;
    };
    // On the axis the sound starts at (-1, -14, 0).
    const Case cases[] = {
        {"left, right", Qt::LeftButton, {1000, 0}, {60, -14, 0}},
        {"left, left", Qt::LeftButton, {-1000, 0}, {-60, -14, 0}},
        {"left, up", Qt::LeftButton, {0, -1000}, {-1, 60, 0}},
        {"left, down", Qt::LeftButton, {0, 1000}, {-1, -60, 0}},
        {"right, down", Qt::RightButton, {0, 300}, {-1, -14, 60}},
        {"right, up", Qt::RightButton, {0, -600}, {-1, -14, -60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnAxis();
        const QPoint start = MarkerAt();
        Press(c.button, start, Qt::NoButton);
        Move(start + c.by, c.button);
        EXPECT_EQ(Stored(), c.at);
        Release(c.button, start + c.by, c.button);
    }
}

TEST_F(Dragging, RightDragAtTheTopOfTheRoomGivesFiftyNine) {
    // A right drag limits x to 1.42, one float below what a left drag allows.
    m_dlg->SetSourcePosition(60, 0, 0);
    const QPoint start = MarkerAt();
    Press(Qt::RightButton, start, Qt::NoButton);
    ASSERT_TRUE(m_dlg->m_bRightDrag);
    Move(start + QPoint(0, 50), Qt::RightButton); // farther: the line of sight climbs in x
    EXPECT_EQ(m_dlg->m_nPosY, 59);
}

TEST_F(Dragging, PressesThatMissArmNothing) {
    Press(Qt::LeftButton, {5, 295}, Qt::NoButton);
    Press(Qt::RightButton, {5, 295}, Qt::NoButton);
    EXPECT_FALSE(m_dlg->m_bLeftDrag);
    EXPECT_FALSE(m_dlg->m_bRightDrag);
    ControlLog().clear();
    Move({40, 250}, Qt::LeftButton | Qt::RightButton);
    EXPECT_THAT(ControlLog(), IsEmpty());
    EXPECT_EQ(Stored(), (SoundPosition{0, 0, 0}));
}

TEST_F(SceneDialog, PressBeforeAnySoundArmsNothing) {
    ASSERT_TRUE(CreateDialog());
    Paint();
    Press(Qt::LeftButton, {150, 150}, Qt::NoButton);
    Press(Qt::RightButton, {150, 150}, Qt::NoButton);
    EXPECT_FALSE(m_dlg->m_bLeftDrag);
    EXPECT_FALSE(m_dlg->m_bRightDrag);
    ControlLog().clear();
    Move({160, 160}, Qt::LeftButton | Qt::RightButton);
    EXPECT_THAT(ControlLog(), IsEmpty());
}

TEST_F(Dragging, ReleaseEndsTheDragAndTheNextPlainMoveClearsTheMovedFlag) {
    const QPoint start = MarkerAt();
    Press(Qt::LeftButton, start, Qt::NoButton);
    Move(start + QPoint(3, 3), Qt::LeftButton);
    Release(Qt::LeftButton, start + QPoint(3, 3), Qt::LeftButton);
    EXPECT_FALSE(m_dlg->m_bLeftDrag);
    EXPECT_TRUE(m_dlg->m_bLeftMoved) << "the release leaves the moved flag";
    EXPECT_EQ(m_dlg->m_nLastX, 0);
    EXPECT_EQ(m_dlg->m_nLastY, 0);

    const SoundPosition before = Stored();
    Move(start + QPoint(30, 30), Qt::LeftButton);
    EXPECT_EQ(Stored(), before) << "the button alone does not drag";
    EXPECT_FALSE(m_dlg->m_bLeftMoved);
}

TEST_F(Dragging, ButtonReleasedOutsideKeepsTheDragArmed) {
    // No release arrives when the button goes up outside: the drag goes on from the last step.
    const QPoint start = MarkerAt();
    Press(Qt::LeftButton, start, Qt::NoButton);
    Move(start + QPoint(10, 0), Qt::LeftButton);
    const QPointF where = MarkerPixel();
    Move(start + QPoint(20, 0), Qt::NoButton);
    EXPECT_FALSE(m_dlg->m_bLeftMoved);
    EXPECT_TRUE(m_dlg->m_bLeftDrag);
    Move(start + QPoint(25, 0), Qt::LeftButton);
    EXPECT_NEAR(MarkerPixel().x(), where.x() + 15, 1e-2);
}

TEST_F(Dragging, BothButtonsRunBothStepsInOneMove) {
    OnAxis();
    const QPoint start = MarkerAt();
    Press(Qt::LeftButton, start, Qt::NoButton);
    Press(Qt::RightButton, start, Qt::LeftButton);
    ASSERT_TRUE(m_dlg->m_bLeftDrag && m_dlg->m_bRightDrag);
    const double depthBefore = [&] {
        const D3DRMVECTOR4D s = Project(MarkerPosition());
        return s.z / s.w;
    }();
    Move(start + QPoint(10, 10), Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(m_dlg->m_bLeftMoved);
    EXPECT_TRUE(m_dlg->m_bRightMoved);
    // The left step moved the pixel; the right step, from the last position the left step left,
    // found dy = 0 and kept the depth.
    const D3DRMVECTOR4D s = Project(MarkerPosition());
    EXPECT_NEAR(s.x / s.w, start.x() + 10, 1e-2);
    EXPECT_NEAR(s.y / s.w, start.y() + 10, 1e-2);
    EXPECT_NEAR(s.z / s.w, depthBefore, 1e-6);
}

} // namespace
} // namespace scenetest
