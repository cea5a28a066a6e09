#pragma once
// A scene as the program sets it up: camera at (0, 0, -3) looking along +z with the view's own
// roll, a 300 x 300 off-screen device and a viewport with back distance 5000.

#include "rm/d3drm.h"
#include "rm/testing.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace rmtest {

using ole::ComPtr;

struct Vec {
    float x, y, z;
};

// A text .x file with one mesh; faces are index triples.
inline std::string XMesh(const std::vector<Vec>& vertices, const std::vector<std::vector<int>>& faces) {
    std::string s = "xof 0303txt 0032\nMesh M {\n" + std::to_string(vertices.size()) + ";\n";
    for (size_t i = 0; i < vertices.size(); ++i)
        s += std::to_string(vertices[i].x) + ";" + std::to_string(vertices[i].y) + ";" +
             std::to_string(vertices[i].z) + (i + 1 < vertices.size() ? ";,\n" : ";;\n");
    s += std::to_string(faces.size()) + ";\n";
    for (size_t i = 0; i < faces.size(); ++i) {
        s += std::to_string(faces[i].size()) + ";";
        for (size_t k = 0; k < faces[i].size(); ++k)
            s += std::to_string(faces[i][k]) + (k + 1 < faces[i].size() ? "," : "");
        s += i + 1 < faces.size() ? ";,\n" : ";;\n";
    }
    return s + "}\n";
}

// A square of side 2h in the plane z = 0 whose front faces a camera looking along +z.
inline std::string Square(float h) {
    return XMesh({{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

inline std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = testenv::Root() + "/rm/" + name;
    testenv::WriteFile(path, text);
    return path;
}

struct Scene : ::testing::Test {
    ComPtr<IDirect3DRM> rm;
    ComPtr<IDirect3DRMFrame> scene, camera;
    ComPtr<IDirectDrawClipper> clipper;
    ComPtr<IDirect3DRMDevice> device;
    ComPtr<IDirect3DRMViewport> view;

    void SetUp() override {
        ASSERT_EQ(Direct3DRMCreate(rm.put()), D3DRM_OK);
        ASSERT_EQ(rm->CreateFrame(nullptr, scene.put()), D3DRM_OK);
        ASSERT_EQ(rm->CreateFrame(scene.get(), camera.put()), D3DRM_OK);
        ASSERT_EQ(camera->SetPosition(scene.get(), 0, 0, -3), D3DRM_OK);
        ASSERT_EQ(camera->SetOrientation(scene.get(), 0, 0, 1, 0, 0, 0), D3DRM_OK);
        ASSERT_EQ(DirectDrawCreateClipper(0, clipper.put(), nullptr), DD_OK);
        ASSERT_EQ(rm->CreateDeviceFromClipper(clipper.get(), nullptr, 300, 300, device.put()), D3DRM_OK);
        ASSERT_EQ(rm->CreateViewport(device.get(), camera.get(), 0, 0, 300, 300, view.put()), D3DRM_OK);
        ASSERT_EQ(view->SetBack(5000), D3DRM_OK);
    }

    // A mesh from .x text with a colour and quality, on a new child frame of the scene.
    ComPtr<IDirect3DRMMesh> AddMesh(const std::string& xText, float x, float y, float z,
                                    ComPtr<IDirect3DRMFrame>* frameOut = nullptr, D3DCOLOR colour = 0xffffff,
                                    D3DRMRENDERQUALITY quality = D3DRMRENDER_UNLITFLAT) {
        static int serial = 0;
        std::string path = WriteTemp("mesh" + std::to_string(++serial) + ".x", xText);
        ComPtr<IDirect3DRMMeshBuilder> builder;
        EXPECT_EQ(rm->CreateMeshBuilder(builder.put()), D3DRM_OK);
        EXPECT_EQ(builder->Load(path.c_str(), nullptr, D3DRMLOAD_FROMFILE, nullptr, nullptr), D3DRM_OK);
        EXPECT_EQ(builder->SetColorRGB(((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                                       (colour & 0xff) / 255.0f),
                  D3DRM_OK);
        EXPECT_EQ(builder->SetQuality(quality), D3DRM_OK);
        ComPtr<IDirect3DRMMesh> mesh;
        EXPECT_EQ(builder->CreateMesh(mesh.put()), D3DRM_OK);
        ComPtr<IDirect3DRMFrame> frame;
        EXPECT_EQ(rm->CreateFrame(scene.get(), frame.put()), D3DRM_OK);
        EXPECT_EQ(frame->AddVisual(mesh.get()), D3DRM_OK);
        EXPECT_EQ(frame->SetPosition(scene.get(), x, y, z), D3DRM_OK);
        if (frameOut)
            *frameOut = frame;
        return mesh;
    }

    const QImage& Paint() {
        EXPECT_EQ(view->Clear(), D3DRM_OK);
        EXPECT_EQ(view->Render(scene.get()), D3DRM_OK);
        EXPECT_EQ(device->Update(), D3DRM_OK);
        return rm::testing::DeviceImage(device.get());
    }

    D3DRMVECTOR4D Project(float x, float y, float z) {
        D3DVECTOR in{x, y, z};
        D3DRMVECTOR4D out;
        EXPECT_EQ(view->Transform(&out, &in), D3DRM_OK);
        return out;
    }
};

inline QRgb Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xffffffu;
}

// Bounding box of the pixels of one colour.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
    double Cx() const { return (x0 + x1 + 1) / 2.0; }
    double Cy() const { return (y0 + y1 + 1) / 2.0; }
};

inline Box Find(const QImage& image, QRgb colour) {
    Box b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Rgb(image, x, y) == colour) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

} // namespace rmtest
