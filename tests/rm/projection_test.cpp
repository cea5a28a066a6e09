#include "rm_fixture.h"

#include <glm/glm.hpp>

#include <cmath>

namespace rmtest {
namespace {

using Projection = Scene;

constexpr double kDepthScale = 5000.0 / 4999.0;

TEST_F(Projection, KnownPointsLandOnTheirPixelsWithDistanceAndDepth) {
    // Scene +x shows upward and scene -y to the right; 300 px per unit at distance 1.
    struct Case {
        Vec p;
        double px, py, d;
    } cases[] = {
        {{0, 0, 0}, 150, 150, 3},          {{0.3f, 0, 0}, 150, 120, 3}, {{0, -0.3f, 0}, 180, 150, 3},
        {{0.28f, -0.02f, 0}, 152, 122, 3}, {{0, 0, 2}, 150, 150, 5},    {{1.42f, -1.14f, 1}, 235.5, 43.5, 4},
        {{-0.86f, 1.1f, -1}, -15, 279, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        D3DRMVECTOR4D v = Project(c.p.x, c.p.y, c.p.z);
        EXPECT_NEAR(v.w, c.d, 1e-5);
        EXPECT_NEAR(v.x / v.w, c.px, 1e-3);
        EXPECT_NEAR(v.y / v.w, c.py, 1e-3);
        EXPECT_NEAR(v.z / v.w, kDepthScale * (1 - 1 / c.d), 1e-6);
    }
}

TEST_F(Projection, InverseTransformUndoesTransform) {
    const Vec points[] = {{0.28f, -0.02f, 0}, {1.42f, -1.14f, 1}, {-0.86f, 1.1f, -1}, {0.5f, 0.7f, 0.3f}};
    for (const auto& p : points) {
        D3DRMVECTOR4D v = Project(p.x, p.y, p.z);
        D3DVECTOR back;
        ASSERT_EQ(view->InverseTransform(&back, &v), D3DRM_OK);
        EXPECT_NEAR(back.x, p.x, 1e-5);
        EXPECT_NEAR(back.y, p.y, 1e-5);
        EXPECT_NEAR(back.z, p.z, 1e-5);
    }
}

TEST_F(Projection, PixelStepMovesAPointAcrossTheViewAtItsDepth) {
    D3DRMVECTOR4D v = Project(0.28f, -0.02f, 0.5f);
    v.x += 10 * v.w; // ten pixels to the right
    D3DVECTOR r;
    ASSERT_EQ(view->InverseTransform(&r, &v), D3DRM_OK);
    EXPECT_NEAR(r.x, 0.28f, 1e-5);                   // not up or down
    EXPECT_NEAR(r.y, -0.02f - 10 * 3.5 / 300, 1e-5); // right is scene -y
    EXPECT_NEAR(r.z, 0.5f, 1e-5);                    // same depth
}

TEST_F(Projection, DepthStepMovesAPointAwayAlongItsLineOfSight) {
    const glm::dvec3 eye(0, 0, -3);
    for (Vec p : {Vec{0.28f, -0.02f, 0}, Vec{0, 0, 0}, Vec{1.2f, 0.9f, -0.5f}}) {
        D3DRMVECTOR4D v = Project(p.x, p.y, p.z);
        const float px = v.x / v.w, py = v.y / v.w;
        v.z += 0.001f * v.w;
        D3DVECTOR r;
        ASSERT_EQ(view->InverseTransform(&r, &v), D3DRM_OK);
        glm::dvec3 before = glm::dvec3(p.x, p.y, p.z) - eye, after = glm::dvec3(r.x, r.y, r.z) - eye;
        EXPECT_LT(glm::length(glm::cross(glm::normalize(before), glm::normalize(after))), 1e-5);
        double step = glm::length(after) - glm::length(before);
        EXPECT_GT(step, 0.0);  // farther from the camera
        EXPECT_LT(step, 0.05); // and only a little near the marker
        D3DRMVECTOR4D again = Project(r.x, r.y, r.z);
        EXPECT_NEAR(again.x / again.w, px, 1e-3); // on the same pixel
        EXPECT_NEAR(again.y / again.w, py, 1e-3);
    }
    // On the camera's axis only z changes.
    D3DRMVECTOR4D v = Project(0, 0, 0);
    v.z += 0.001f * v.w;
    D3DVECTOR r;
    ASSERT_EQ(view->InverseTransform(&r, &v), D3DRM_OK);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_NEAR(r.z, 1.0 / (1.0 / 3 - 0.001 / kDepthScale) - 3.0, 1e-4);
}

TEST_F(Projection, RejectsWhatCannotBeUnprojected) {
    D3DVECTOR out;
    D3DRMVECTOR4D atEye{150, 150, 0, 0};
    EXPECT_EQ(view->InverseTransform(&out, &atEye), D3DRMERR_BADVALUE);
    D3DRMVECTOR4D beyondInfinity{150, 150, 2, 1}; // depth 2: past the horizon
    EXPECT_EQ(view->InverseTransform(&out, &beyondInfinity), D3DRMERR_BADVALUE);
    EXPECT_EQ(view->SetBack(0.5f), D3DRMERR_BADVALUE); // in front of the front plane
    EXPECT_EQ(view->GetBack(), 5000.0f);
}

TEST_F(Projection, FramePositionsRelativeToOtherFrames) {
    ComPtr<IDirect3DRMFrame> a, b;
    ASSERT_EQ(rm->CreateFrame(scene.get(), a.put()), D3DRM_OK);
    ASSERT_EQ(rm->CreateFrame(a.get(), b.put()), D3DRM_OK);
    ASSERT_EQ(a->SetPosition(scene.get(), 1, 2, 3), D3DRM_OK);
    ASSERT_EQ(b->SetPosition(scene.get(), 0.28f, -0.02f, 0.1f), D3DRM_OK);
    D3DVECTOR p;
    ASSERT_EQ(b->GetPosition(nullptr, &p), D3DRM_OK); // relative to its parent
    EXPECT_NEAR(p.x, 0.28 - 1, 1e-6);
    EXPECT_NEAR(p.y, -0.02 - 2, 1e-6);
    EXPECT_NEAR(p.z, 0.1 - 3, 1e-6);
    ASSERT_EQ(b->GetPosition(camera.get(), &p), D3DRM_OK); // the camera's axes: x right, y up, z ahead
    EXPECT_NEAR(p.x, 0.02, 1e-6);
    EXPECT_NEAR(p.y, 0.28, 1e-6);
    EXPECT_NEAR(p.z, 3.1, 1e-6);
    // Relative to the parent the floats come back bit for bit.
    ComPtr<IDirect3DRMFrame> marker;
    ASSERT_EQ(rm->CreateFrame(scene.get(), marker.put()), D3DRM_OK);
    ASSERT_EQ(marker->SetPosition(scene.get(), 0.29899999f, -0.39333335f, 0.016666668f), D3DRM_OK);
    ASSERT_EQ(marker->GetPosition(scene.get(), &p), D3DRM_OK);
    EXPECT_EQ(p.x, 0.29899999f);
    EXPECT_EQ(p.y, -0.39333335f);
    EXPECT_EQ(p.z, 0.016666668f);
}

TEST_F(Projection, OrientationWithAndWithoutAnUpVector) {
    D3DVECTOR dir, up;
    ASSERT_EQ(camera->GetOrientation(scene.get(), &dir, &up), D3DRM_OK);
    EXPECT_NEAR(dir.z, 1, 1e-6); // the zero up vector: scene +x is up
    EXPECT_NEAR(up.x, 1, 1e-6);
    // An up vector not perpendicular to the direction is straightened.
    ASSERT_EQ(camera->SetOrientation(scene.get(), 0, 0, 2, 0, 1, 1), D3DRM_OK);
    ASSERT_EQ(camera->GetOrientation(scene.get(), &dir, &up), D3DRM_OK);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_NEAR(up.z, 0, 1e-6);
    EXPECT_EQ(camera->SetOrientation(scene.get(), 0, 0, 0, 1, 0, 0), D3DRMERR_BADVALUE);
    EXPECT_EQ(camera->SetOrientation(scene.get(), 0, 0, 1, 0, 0, 5), D3DRMERR_BADVALUE);
    // With up along +y, scene +y is shown upward.
    D3DRMVECTOR4D v = Project(0, 0.3f, 0);
    EXPECT_NEAR(v.y / v.w, 120, 1e-3);
}

} // namespace
} // namespace rmtest
