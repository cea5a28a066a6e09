// One paint of the 3-D view as the program makes it: the room background, the marker mesh,
// Clear + Render + Update on a 300 x 300 device. Target: well under 1 ms.

#include "rm/d3drm.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

using ole::ComPtr;

struct View {
    ComPtr<IDirect3DRM> rm;
    ComPtr<IDirect3DRMFrame> scene, camera, marker, lightFrame;
    ComPtr<IDirectDrawClipper> clipper;
    ComPtr<IDirect3DRMDevice> device;
    ComPtr<IDirect3DRMViewport> view;
    ComPtr<IDirect3DRMMesh> mesh;

    explicit View(D3DRMRENDERQUALITY meshQuality) {
        Direct3DRMCreate(rm.put());
        rm->CreateFrame(nullptr, scene.put());
        rm->CreateFrame(scene.get(), camera.put());
        camera->SetPosition(scene.get(), 0, 0, -3);
        camera->SetOrientation(scene.get(), 0, 0, 1, 0, 0, 0);
        DirectDrawCreateClipper(0, clipper.put(), nullptr);
        rm->CreateDeviceFromClipper(clipper.get(), nullptr, 300, 300, device.put());
        rm->CreateViewport(device.get(), camera.get(), 0, 0, 300, 300, view.put());
        view->SetBack(5000);
        device->SetQuality(D3DRMRENDER_GOURAUD);
        device->SetShades(256);

        rm->CreateFrame(scene.get(), lightFrame.put());
        ComPtr<IDirect3DRMLight> directional, ambient;
        rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.8f, 0.2f, directional.put());
        lightFrame->AddLight(directional.get());
        rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.3f, 0.3f, 0.3f, ambient.put());
        scene->AddLight(ambient.get());

        QTemporaryDir dir;
        QString art = dir.filePath("room.bmp");
        QImage room(300, 300, QImage::Format_RGB888);
        room.fill(QColor(96, 108, 124));
        room.save(art, "BMP");
        ComPtr<IDirect3DRMTexture> texture;
        rm->LoadTexture(art.toLocal8Bit().constData(), texture.put());
        scene->SetSceneBackgroundImage(texture.get());

        ComPtr<IDirect3DRMMeshBuilder> builder;
        rm->CreateMeshBuilder(builder.put());
        builder->Load(QUORVEL_LIGHT_X, nullptr, D3DRMLOAD_FROMFILE, nullptr, nullptr);
        builder->SetColorRGB(1, 1, 1);
        builder->SetQuality(meshQuality);
        builder->CreateMesh(mesh.put());
        rm->CreateFrame(scene.get(), marker.put());
        marker->AddVisual(mesh.get());
        marker->SetPosition(scene.get(), 0.28f, -0.02f, 0);
    }
};

void Paint(benchmark::State& state, D3DRMRENDERQUALITY quality) {
    View v(quality);
    for (auto _ : state) {
        v.view->Clear();
        v.view->Render(v.scene.get());
        v.device->Update();
        benchmark::ClobberMemory();
    }
}

void BM_PaintUnlitMarker(benchmark::State& state) {
    Paint(state, D3DRMRENDER_UNLITFLAT);
}
void BM_PaintGouraudMarker(benchmark::State& state) {
    Paint(state, D3DRMRENDER_GOURAUD);
}

// A drag step: move the marker, then paint.
void BM_DragStep(benchmark::State& state) {
    View v(D3DRMRENDER_UNLITFLAT);
    float x = 0;
    for (auto _ : state) {
        x = x > 1 ? -0.8f : x + 0.01f;
        v.marker->SetPosition(v.scene.get(), x, -0.02f, 0);
        D3DVECTOR p;
        v.marker->GetPosition(v.scene.get(), &p);
        D3DRMVECTOR4D s;
        v.view->Transform(&s, &p);
        v.view->InverseTransform(&p, &s);
        v.view->Clear();
        v.view->Render(v.scene.get());
        v.device->Update();
    }
}

void BM_PickOnMarker(benchmark::State& state) {
    View v(D3DRMRENDER_UNLITFLAT);
    for (auto _ : state) {
        ComPtr<IDirect3DRMPickedArray> picks;
        v.view->Pick(152, 122, picks.put());
        benchmark::DoNotOptimize(picks->GetSize());
    }
}

BENCHMARK(BM_PaintUnlitMarker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintGouraudMarker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickOnMarker)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
