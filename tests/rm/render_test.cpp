#include "rm_fixture.h"

#include <cmath>

namespace rmtest {
namespace {

using Render = Scene;
using Pick = Scene;

constexpr QRgb kWhite = 0xffffff, kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

TEST_F(Render, BackgroundIsStretchedOverTheViewBeforeAnyVisual) {
    EXPECT_EQ(Find(Paint(), 0x000000).x1, 299) << "no background: black";

    QImage art(40, 20, QImage::Format_RGB32); // left half red, right half blue
    art.fill(kRed);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            art.setPixel(x, y, 0xff0000ff);
    std::string path = testenv::Root() + "/rm/art.bmp";
    testenv::WriteFile(path, "");
    ASSERT_TRUE(art.save(QString::fromStdString(path), "BMP"));
    ComPtr<IDirect3DRMTexture> texture;
    ASSERT_EQ(rm->LoadTexture(path.c_str(), texture.put()), D3DRM_OK);
    ComPtr<IDirect3DRMFrame> child;
    ASSERT_EQ(rm->CreateFrame(scene.get(), child.put()), D3DRM_OK);
    ASSERT_EQ(child->SetSceneBackgroundImage(texture.get()), D3DRM_OK); // belongs to the whole scene
    texture.reset();                                                    // the scene keeps it

    const QImage& image = Paint();
    EXPECT_EQ(Rgb(image, 5, 5), kRed);
    EXPECT_EQ(Rgb(image, 145, 295), kRed);
    EXPECT_EQ(Rgb(image, 155, 5), kBlue);
    EXPECT_EQ(Rgb(image, 295, 295), kBlue);

    ASSERT_EQ(scene->SetSceneBackgroundImage(nullptr), D3DRM_OK);
    EXPECT_EQ(Rgb(Paint(), 5, 5), 0x000000u);
}

TEST_F(Render, MarkerIsDrawnWhereTransformSaysAndFollowsItsFrame) {
    ComPtr<IDirect3DRMFrame> frame;
    AddMesh(Square(0.05f), 0.28f, -0.02f, 0, &frame);
    D3DRMVECTOR4D at = Project(0.28f, -0.02f, 0);
    Box box = Find(Paint(), kWhite);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.Cx(), at.x / at.w, 0.5);
    EXPECT_NEAR(box.Cy(), at.y / at.w, 0.5);
    EXPECT_NEAR(box.x1 - box.x0 + 1, 10, 1); // 0.1 across at distance 3

    ASSERT_EQ(frame->SetPosition(scene.get(), 0.28f + 0.3f, -0.02f, 0), D3DRM_OK);
    Box moved = Find(Paint(), kWhite);
    EXPECT_NEAR(moved.Cy(), box.Cy() - 30, 0.5) << "scene +x is up";
    EXPECT_NEAR(moved.Cx(), box.Cx(), 0.5);
    ASSERT_EQ(frame->SetPosition(scene.get(), 0.28f, -0.02f - 0.3f, 0), D3DRM_OK);
    moved = Find(Paint(), kWhite);
    EXPECT_NEAR(moved.Cx(), box.Cx() + 30, 0.5) << "scene -y is right";
    EXPECT_NEAR(moved.Cy(), box.Cy(), 0.5);
    ASSERT_EQ(frame->SetPosition(scene.get(), 0.28f, -0.02f, 1), D3DRM_OK);
    moved = Find(Paint(), kWhite);
    EXPECT_NEAR(moved.x1 - moved.x0 + 1, 7.5, 1) << "farther is smaller";
}

TEST_F(Render, NearerFacesHideFartherOnesWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        SetUp();
        ComPtr<IDirect3DRMFrame> nearFrame, farFrame;
        if (nearFirst) {
            AddMesh(Square(0.1f), 0, 0, 0, &nearFrame, kRed);
            AddMesh(Square(0.2f), 0, 0, 0.5f, &farFrame, kGreen);
        } else {
            AddMesh(Square(0.2f), 0, 0, 0.5f, &farFrame, kGreen);
            AddMesh(Square(0.1f), 0, 0, 0, &nearFrame, kRed);
        }
        const QImage& image = Paint();
        EXPECT_EQ(Rgb(image, 150, 150), kRed) << nearFirst;
        EXPECT_EQ(Rgb(image, 150, 135), kGreen) << "the far square shows around the near one";
    }
}

// A clear lays the background again only where the last renders drew, so nothing of an earlier
// frame may survive it: no colour, and no depth that would hide what is drawn there now, even
// when another view of the same device drew in between.
TEST_F(Render, AClearLeavesNothingOfEarlierFrames) {
    ComPtr<IDirect3DRMFrame> nearFrame, farFrame;
    AddMesh(Square(0.1f), 0, 0, 0, &nearFrame, kRed);
    EXPECT_EQ(Rgb(Paint(), 150, 150), kRed);
    ASSERT_EQ(nearFrame->SetPosition(scene.get(), 0, -1.0f, 0), D3DRM_OK); // 100 pixels right
    AddMesh(Square(0.05f), 0, 0, 0.5f, &farFrame, kGreen);
    const QImage& image = Paint();
    EXPECT_EQ(Rgb(image, 150, 150), kGreen) << "the near square's depth is gone";
    EXPECT_EQ(Rgb(image, 150, 143), 0x000000u) << "and its colour where the far one does not reach";
    EXPECT_EQ(Rgb(image, 250, 150), kRed);

    // A second view over the left half of the device draws the near square at its own centre.
    ComPtr<IDirect3DRMViewport> half;
    ASSERT_EQ(rm->CreateViewport(device.get(), camera.get(), 0, 0, 150, 300, half.put()), D3DRM_OK);
    ASSERT_EQ(nearFrame->SetPosition(scene.get(), 0, 0, 0), D3DRM_OK);
    EXPECT_EQ(half->Clear(), D3DRM_OK);
    EXPECT_EQ(half->Render(scene.get()), D3DRM_OK);
    EXPECT_EQ(Rgb(rm::testing::DeviceImage(device.get()), 75, 150), kRed);
    ASSERT_EQ(nearFrame->SetPosition(scene.get(), 0, -1.0f, 0), D3DRM_OK);
    const QImage& whole = Paint();
    EXPECT_EQ(Rgb(whole, 75, 150), 0x000000u) << "what the other view drew is cleared";
    EXPECT_EQ(Rgb(whole, 150, 150), kGreen);
    EXPECT_EQ(Rgb(whole, 250, 150), kRed);
}

TEST_F(Render, ColoursForEachQuality) {
    // The program's lights: directional (0.9, 0.8, 0.2) on a frame pointing along +z, ambient 0.3.
    ComPtr<IDirect3DRMFrame> lightFrame;
    ComPtr<IDirect3DRMLight> directional, ambient;
    ASSERT_EQ(rm->CreateFrame(scene.get(), lightFrame.put()), D3DRM_OK);
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.8f, 0.2f, directional.put()), D3DRM_OK);
    ASSERT_EQ(lightFrame->AddLight(directional.get()), D3DRM_OK);
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.3f, 0.3f, 0.3f, ambient.put()), D3DRM_OK);
    ASSERT_EQ(scene->AddLight(ambient.get()), D3DRM_OK);
    ASSERT_EQ(device->SetQuality(D3DRMRENDER_GOURAUD), D3DRM_OK);

    struct Case {
        D3DRMRENDERQUALITY quality;
        D3DCOLOR material;
        bool lightFacesAway;
        QRgb expected;
    } cases[] = {
        {D3DRMRENDER_UNLITFLAT, 0xffffff, false, 0xffffff}, // the marker: white whatever the lights
        {D3DRMRENDER_UNLITFLAT, 0x804020, false, 0x804020},
        {D3DRMRENDER_FLAT, 0xffffff, false, 0xffff80},    // ambient + full directional, clamped
        {D3DRMRENDER_GOURAUD, 0xffffff, false, 0xffff80}, // a flat square: same at every vertex
        {D3DRMRENDER_FLAT, 0xffffff, true, 0x4d4d4d},     // lit from behind: ambient only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.quality << " " << std::hex << c.material);
        ASSERT_EQ(lightFrame->SetOrientation(scene.get(), 0, 0, c.lightFacesAway ? -1.0f : 1.0f, 0, 1, 0),
                  D3DRM_OK);
        ComPtr<IDirect3DRMFrame> frame;
        ComPtr<IDirect3DRMMesh> mesh = AddMesh(Square(0.2f), 0, 0, 0, &frame, c.material, c.quality);
        EXPECT_EQ(Rgb(Paint(), 150, 150), c.expected);
        ASSERT_EQ(frame->DeleteVisual(mesh.get()), D3DRM_OK);
    }
}

TEST_F(Render, GouraudBlendsAcrossAFaceWhereFlatDoesNot) {
    ComPtr<IDirect3DRMLight> light;
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 1, 1, 1, light.put()), D3DRM_OK);
    ASSERT_EQ(camera->AddLight(light.get()), D3DRM_OK); // shines along the view
    ASSERT_EQ(device->SetQuality(D3DRMRENDER_GOURAUD), D3DRM_OK);
    // A ridge: two faces folded along scene x, so the vertex normals differ across each face.
    std::string ridge = XMesh({{-0.3f, 0.3f, 0},
                               {0.3f, 0.3f, 0},
                               {0.3f, 0, -0.2f},
                               {-0.3f, 0, -0.2f},
                               {0.3f, -0.3f, 0},
                               {-0.3f, -0.3f, 0}},
                              {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}, {3, 4, 5}});
    for (D3DRMRENDERQUALITY q : {D3DRMRENDER_FLAT, D3DRMRENDER_GOURAUD}) {
        ComPtr<IDirect3DRMFrame> frame;
        ComPtr<IDirect3DRMMesh> mesh = AddMesh(ridge, 0, 0, 0, &frame, 0xffffff, q);
        const QImage& image = Paint();
        QRgb nearRidge = Rgb(image, 153, 150), nearEdge = Rgb(image, 177, 150);
        if (q == D3DRMRENDER_FLAT)
            EXPECT_EQ(nearRidge, nearEdge) << "one colour per face";
        else
            EXPECT_GT(qRed(nearRidge), qRed(nearEdge)) << "the ridge normal faces the light more";
        ASSERT_EQ(frame->DeleteVisual(mesh.get()), D3DRM_OK);
    }
}

TEST_F(Render, ShadesQuantizeLitColours) {
    ComPtr<IDirect3DRMLight> ambient;
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.3f, 0.3f, 0.3f, ambient.put()), D3DRM_OK);
    ASSERT_EQ(scene->AddLight(ambient.get()), D3DRM_OK);
    ASSERT_EQ(device->SetQuality(D3DRMRENDER_FLAT), D3DRM_OK);
    AddMesh(Square(0.2f), 0, 0, 0, nullptr, 0xffffff, D3DRMRENDER_FLAT);
    ASSERT_EQ(device->SetShades(2), D3DRM_OK);
    EXPECT_EQ(Rgb(Paint(), 150, 150), 0x000000u); // 0.3 rounds to the lower of two levels
    ASSERT_EQ(device->SetShades(256), D3DRM_OK);
    EXPECT_EQ(Rgb(Paint(), 150, 150), 0x4d4d4du);
    EXPECT_EQ(device->SetShades(1), D3DRMERR_BADVALUE);
}

TEST_F(Pick, NearestVisualFirstWithItsFrames) {
    ComPtr<IDirect3DRMFrame> nearFrame, farFrame;
    ComPtr<IDirect3DRMMesh> farMesh = AddMesh(Square(0.2f), 0, 0, 0.5f, &farFrame);
    ComPtr<IDirect3DRMMesh> nearMesh = AddMesh(Square(0.05f), 0.05f, -0.02f, 0, &nearFrame);
    D3DRMVECTOR4D at = Project(0.05f, -0.02f, 0);

    ComPtr<IDirect3DRMPickedArray> picks;
    ASSERT_EQ(view->Pick(LONG(at.x / at.w), LONG(at.y / at.w), picks.put()), D3DRM_OK);
    ASSERT_EQ(picks->GetSize(), 2u);
    IDirect3DRMVisual* expected[] = {nearMesh.get(), farMesh.get()};
    IDirect3DRMFrame* frames[] = {nearFrame.get(), farFrame.get()};
    float lastDepth = 0;
    for (DWORD i = 0; i < 2; ++i) {
        ComPtr<IDirect3DRMVisual> visual;
        ComPtr<IDirect3DRMFrameArray> path;
        D3DRMPICKDESC desc;
        ASSERT_EQ(picks->GetPick(i, visual.put(), path.put(), &desc), D3DRM_OK);
        EXPECT_EQ(visual.get(), expected[i]);
        EXPECT_GT(desc.vPosition.z, lastDepth);
        lastDepth = desc.vPosition.z;
        ASSERT_EQ(path->GetSize(), 2u); // scene root, then the frame that carries the visual
        ComPtr<IDirect3DRMFrame> f0, f1;
        ASSERT_EQ(path->GetElement(0, f0.put()), D3DRM_OK);
        ASSERT_EQ(path->GetElement(1, f1.put()), D3DRM_OK);
        EXPECT_EQ(f0.get(), scene.get());
        EXPECT_EQ(f1.get(), frames[i]);
    }
    ComPtr<IDirect3DRMVisual> none;
    EXPECT_EQ(picks->GetPick(2, none.put(), nullptr, nullptr), D3DRMERR_BADVALUE);
    EXPECT_FALSE(none);
}

TEST_F(Pick, HitsExactlyThePixelsThatAreDrawn) {
    AddMesh(Square(0.05f), 0.28f, -0.02f, 0);
    AddMesh(XMesh({{0, 0, 0}, {0.1f, 0.03f, 0}, {0.02f, -0.12f, 0}}, {{0, 1, 2}}), -0.2f, 0.4f, 0.3f);
    const QImage image = Paint();
    int hits = 0;
    for (int y = 0; y < 300; y += 1)
        for (int x = 0; x < 300; x += 1) {
            ComPtr<IDirect3DRMPickedArray> picks;
            ASSERT_EQ(view->Pick(x, y, picks.put()), D3DRM_OK);
            bool drawn = Rgb(image, x, y) == kWhite;
            ASSERT_EQ(picks->GetSize() > 0, drawn) << x << "," << y;
            hits += drawn;
        }
    EXPECT_GT(hits, 100);
}

// Faces are one-sided: a square turned away from the camera is neither drawn nor picked, and
// turned back it is both again.
TEST_F(Pick, AFaceSeenFromBehindIsNeitherDrawnNorPicked) {
    ComPtr<IDirect3DRMFrame> frame;
    AddMesh(Square(0.1f), 0, 0, 0, &frame);
    const auto picks = [&] {
        ComPtr<IDirect3DRMPickedArray> picked;
        EXPECT_EQ(view->Pick(150, 150, picked.put()), D3DRM_OK);
        return picked ? picked->GetSize() : 99u;
    };
    for (const float facing : {1.0f, -1.0f, 1.0f}) {
        SCOPED_TRACE(facing);
        ASSERT_EQ(frame->SetOrientation(scene.get(), 0, 0, facing, 0, 1, 0), D3DRM_OK);
        EXPECT_EQ(Find(Paint(), kWhite).Empty(), facing < 0);
        EXPECT_EQ(picks(), facing < 0 ? 0u : 1u);
    }
}

TEST_F(Pick, MissesFindNothing) {
    AddMesh(Square(0.05f), 0.28f, -0.02f, 0);
    for (auto [x, y] : {std::pair{10, 10}, {-1, 150}, {300, 150}, {150, 100000}}) {
        ComPtr<IDirect3DRMPickedArray> picks;
        ASSERT_EQ(view->Pick(x, y, picks.put()), D3DRM_OK);
        EXPECT_EQ(picks->GetSize(), 0u) << x << "," << y;
    }
}

TEST_F(Render, FacesReachingBehindTheCameraAreClippedNotSmeared) {
    // A floor strip from behind the camera to far ahead: only its visible part is drawn.
    AddMesh(XMesh({{-0.5f, 0.3f, -5}, {-0.5f, 0.3f, 5}, {-0.5f, -0.3f, 5}, {-0.5f, -0.3f, -5}},
                  {{0, 1, 2}, {0, 2, 3}}),
            0, 0, 0);
    const QImage& image = Paint();
    EXPECT_EQ(Rgb(image, 150, 10), 0x000000u) << "nothing above the horizon";
    EXPECT_EQ(Rgb(image, 150, 250), kWhite) << "the floor below it";
}

} // namespace
} // namespace rmtest
