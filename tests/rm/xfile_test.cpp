#include "rm_fixture.h"

namespace rmtest {
namespace {

using XFile = Scene;

// An "L" lying in the view plane: a long arm up the scene's +x (screen up) and a short one
// along -y (screen right), drawn in a frame that shifts it so a mirror in any axis shows.
std::string Ell() {
    return "xof 0303txt 0032\n"
           "Frame Holder {\n"
           " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.25,1.0;; }\n"
           " Mesh Ell {\n"
           "  8;\n"
           "  0.0;0.0;0.0;, 0.4;0.0;0.0;, 0.4;-0.05;0.0;, 0.0;-0.05;0.0;,\n"
           "  0.0;-0.05;0.0;, 0.05;-0.05;0.0;, 0.05;-0.15;0.0;, 0.0;-0.15;0.0;;\n"
           "  2;\n"
           "  4;0,1,2,3;,\n"
           "  4;4,5,6,7;;\n"
           " }\n"
           "}\n";
}

TEST_F(XFile, MeshIsNotMirrored) {
    ComPtr<IDirect3DRMFrame> frame;
    AddMesh(Ell(), 0.5f, -0.5f, 0, &frame);
    // The holder frame moves the mesh away from the camera (+z), not towards it.
    D3DRMVECTOR4D corner = Project(0.5f, -0.5f, 0.25f);
    const QImage& image = Paint();
    Box box = Find(image, 0xffffff);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.x0, corner.x / corner.w, 0.6);
    EXPECT_NEAR(box.y1 + 1, corner.y / corner.w, 0.6);
    EXPECT_GT(box.y1 - box.y0, 2 * (box.x1 - box.x0)) << "long arm upward";
    const int x = static_cast<int>(corner.x / corner.w), y = static_cast<int>(corner.y / corner.w);
    EXPECT_EQ(Rgb(image, x + 8, y - 2), 0xffffffu) << "short arm to the right at the bottom";
    EXPECT_EQ(Rgb(image, x + 8, y - 20), 0x000000u);
}

TEST_F(XFile, FrontFacesStayFrontFaces) {
    // Lit from the camera, a face is bright only if its normal still points at the camera.
    ComPtr<IDirect3DRMLight> light;
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 1, 1, 1, light.put()), D3DRM_OK);
    ASSERT_EQ(camera->AddLight(light.get()), D3DRM_OK);
    ASSERT_EQ(device->SetQuality(D3DRMRENDER_FLAT), D3DRM_OK);
    AddMesh(Square(0.2f), 0, 0, 0, nullptr, 0xffffff, D3DRMRENDER_FLAT);
    EXPECT_EQ(Rgb(Paint(), 150, 150), 0xffffffu);
}

TEST_F(XFile, LoadFailuresAndNames) {
    ComPtr<IDirect3DRMMeshBuilder> builder;
    ASSERT_EQ(rm->CreateMeshBuilder(builder.put()), D3DRM_OK);
    struct Case {
        std::string file; // empty: no file at all
        const char* name;
        HRESULT expected;
    } cases[] = {
        {"", nullptr, D3DRMERR_FILENOTFOUND},
        {"not a mesh file at all", nullptr, D3DRMERR_BADFILE},
        {"xof 0303txt 0032\nMesh M {\n 3;\n 0;0;0;, 1;0;0;,", nullptr, D3DRMERR_BADFILE}, // cut short
        {Ell(), "Nothing", D3DRMERR_NOTFOUND},
        {Ell(), "Holder", D3DRM_OK},
    };
    int serial = 0;
    for (const auto& c : cases) {
        std::string path = testenv::Root() + "/rm/load" + std::to_string(++serial) + ".x";
        if (!c.file.empty())
            WriteTemp("load" + std::to_string(serial) + ".x", c.file);
        EXPECT_EQ(builder->Load(path.c_str(), c.name, D3DRMLOAD_FROMFILE, nullptr, nullptr), c.expected)
            << serial;
    }
    EXPECT_EQ(builder->GetFaceCount(), 4u) << "only the good load added faces";
}

TEST_F(XFile, ShippedMarkerIsSmallVisibleAndAsymmetric) {
    ComPtr<IDirect3DRMMeshBuilder> builder;
    ASSERT_EQ(rm->CreateMeshBuilder(builder.put()), D3DRM_OK);
    ASSERT_EQ(builder->Load(QUORVEL_LIGHT_X, nullptr, D3DRMLOAD_FROMFILE, nullptr, nullptr), D3DRM_OK);
    EXPECT_GT(builder->GetFaceCount(), 20u);
    EXPECT_LT(builder->GetFaceCount(), 500u);
    ASSERT_EQ(builder->SetColorRGB(1, 1, 1), D3DRM_OK);
    ASSERT_EQ(builder->SetQuality(D3DRMRENDER_UNLITFLAT), D3DRM_OK);
    ComPtr<IDirect3DRMMesh> mesh;
    ASSERT_EQ(builder->CreateMesh(mesh.put()), D3DRM_OK);
    ComPtr<IDirect3DRMFrame> frame;
    ASSERT_EQ(rm->CreateFrame(scene.get(), frame.put()), D3DRM_OK);
    ASSERT_EQ(frame->AddVisual(mesh.get()), D3DRM_OK);
    ASSERT_EQ(frame->SetPosition(scene.get(), 0.28f, -0.02f, 0), D3DRM_OK);
    Box box = Find(Paint(), 0xffffff);
    ASSERT_FALSE(box.Empty());
    int w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
    EXPECT_GE(w, 6);
    EXPECT_LE(w, 16); // about 0.1 across at distance 3
    EXPECT_GE(h, 6);
    EXPECT_LE(h, 16);
    D3DRMVECTOR4D at = Project(0.28f, -0.02f, 0);
    EXPECT_NEAR(box.Cx(), at.x / at.w, 4);
    EXPECT_NEAR(box.Cy(), at.y / at.w, 4);
}

} // namespace
} // namespace rmtest
