#include "rm_fixture.h"

#include "fault_plan_suite.h"

namespace rmtest {
namespace {

using rm::testing::FaultPlan;

TEST(FaultPlan, FailsTheNamedCallOnlyAtItsTurn) {
    FaultPlan plan;
    plan.Fail("CreateFrame", D3DRMERR_BADALLOC, 1, 1);
    ComPtr<IDirect3DRM> rm;
    ASSERT_EQ(Direct3DRMCreate(rm.put()), D3DRM_OK);
    ComPtr<IDirect3DRMFrame> a, b, c;
    EXPECT_EQ(rm->CreateFrame(nullptr, a.put()), D3DRM_OK);
    EXPECT_EQ(rm->CreateFrame(a.get(), b.put()), D3DRMERR_BADALLOC);
    EXPECT_FALSE(b) << "a failed call hands out nothing";
    EXPECT_EQ(rm->CreateFrame(a.get(), c.put()), D3DRM_OK);
    EXPECT_EQ(plan.Ops(), (std::vector<std::string>{"Direct3DRMCreate", "IDirect3DRM::CreateFrame",
                                                    "IDirect3DRM::CreateFrame", "IDirect3DRM::CreateFrame"}));
}

TEST(FaultPlan, BareNamesMatchEveryInterfaceAndQualifiedNamesOne) {
    FaultPlan plan;
    plan.Fail("IDirect3DRMMeshBuilder::SetQuality", D3DRMERR_BADVALUE);
    plan.Fail("Update", E_FAIL);
    ComPtr<IDirect3DRM> rm;
    ComPtr<IDirectDrawClipper> clipper;
    ComPtr<IDirect3DRMDevice> device;
    ComPtr<IDirect3DRMMeshBuilder> builder;
    ASSERT_EQ(Direct3DRMCreate(rm.put()), D3DRM_OK);
    ASSERT_EQ(DirectDrawCreateClipper(0, clipper.put(), nullptr), DD_OK);
    ASSERT_EQ(rm->CreateDeviceFromClipper(clipper.get(), nullptr, 300, 300, device.put()), D3DRM_OK);
    ASSERT_EQ(rm->CreateMeshBuilder(builder.put()), D3DRM_OK);
    EXPECT_EQ(device->SetQuality(D3DRMRENDER_GOURAUD), D3DRM_OK);
    EXPECT_EQ(builder->SetQuality(D3DRMRENDER_UNLITFLAT), D3DRMERR_BADVALUE);
    EXPECT_EQ(builder->GetQuality(), D3DRMRENDER_GOURAUD) << "a failed call changes nothing";
    EXPECT_EQ(device->Update(), E_FAIL);
    EXPECT_EQ(device->Update(), E_FAIL);
    EXPECT_EQ(plan.Count("SetQuality"), 2);
    EXPECT_EQ(plan.Count("IDirect3DRMDevice::SetQuality"), 1);
    EXPECT_LT(plan.IndexOf("IDirect3DRMDevice::SetQuality"),
              plan.IndexOf("IDirect3DRMMeshBuilder::SetQuality"));
    EXPECT_EQ(plan.IndexOf("Pick"), -1);
}

TEST(FaultPlan, RecordsTheCallersReleasesNotTheLayersOwn) {
    const int framesBefore = rm::testing::LiveObjects("IDirect3DRMFrame");
    {
        FaultPlan plan;
        ComPtr<IDirect3DRM> rm;
        ASSERT_EQ(Direct3DRMCreate(rm.put()), D3DRM_OK);
        ComPtr<IDirect3DRMFrame> scene, child;
        ASSERT_EQ(rm->CreateFrame(nullptr, scene.put()), D3DRM_OK);
        ASSERT_EQ(rm->CreateFrame(scene.get(), child.put()), D3DRM_OK);
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMFrame"), framesBefore + 2);
        child.reset(); // the scene still holds it
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMFrame"), framesBefore + 2);
        scene.reset();
        EXPECT_EQ(rm::testing::LiveObjects("IDirect3DRMFrame"), framesBefore);
        EXPECT_EQ(plan.Count("IDirect3DRMFrame::Release"), 2);
    }
}

TEST_F(Scene, EverythingGoesWhenTheProgramReleasesItInItsOwnOrder) {
    const char* kinds[] = {"IDirect3DRM",       "IDirect3DRMFrame",    "IDirectDrawClipper",
                           "IDirect3DRMDevice", "IDirect3DRMViewport", "IDirect3DRMMesh",
                           "IDirect3DRMLight",  "IDirect3DRMTexture",  "IDirect3DRMPickedArray"};
    // What this fixture made counts too, so compare with a count taken before the whole scene.
    std::vector<int> before;
    view.reset();
    device.reset();
    camera.reset();
    scene.reset();
    clipper.reset();
    rm.reset();
    for (const char* k : kinds)
        before.push_back(rm::testing::LiveObjects(k));

    SetUp();
    ComPtr<IDirect3DRMFrame> marker;
    ComPtr<IDirect3DRMMesh> mesh = AddMesh(Square(0.05f), 0, 0, 0, &marker);
    ComPtr<IDirect3DRMLight> light;
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1, 1, 1, light.put()), D3DRM_OK);
    ASSERT_EQ(scene->AddLight(light.get()), D3DRM_OK);
    light.reset();
    ComPtr<IDirect3DRMPickedArray> picks;
    ASSERT_EQ(view->Pick(150, 150, picks.put()), D3DRM_OK);
    picks.reset();
    Paint();
    // The scene root goes first: the frames below it must stay usable until released.
    scene.reset();
    D3DVECTOR p;
    EXPECT_EQ(camera->GetPosition(nullptr, &p), D3DRM_OK);
    EXPECT_EQ(view->Render(camera.get()), D3DRM_OK);
    camera.reset();
    view.reset();
    device.reset();
    rm.reset();
    clipper.reset();
    marker.reset();
    mesh.reset();
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(rm::testing::LiveObjects(kinds[i]), before[i]) << kinds[i];
}

TEST(Layer, BadArgumentsAreRefused) {
    ComPtr<IDirect3DRM> rm;
    ASSERT_EQ(Direct3DRMCreate(rm.put()), D3DRM_OK);
    ComPtr<IDirectDrawClipper> clipper;
    ASSERT_EQ(DirectDrawCreateClipper(0, clipper.put(), nullptr), DD_OK);
    ComPtr<IDirect3DRMDevice> device;
    EXPECT_EQ(rm->CreateDeviceFromClipper(nullptr, nullptr, 300, 300, device.put()), D3DRMERR_BADOBJECT);
    EXPECT_EQ(rm->CreateDeviceFromClipper(clipper.get(), nullptr, 0, 300, device.put()), D3DRMERR_BADVALUE);
    ASSERT_EQ(rm->CreateDeviceFromClipper(clipper.get(), nullptr, 300, 300, device.put()), D3DRM_OK);
    EXPECT_EQ(device->GetWidth(), 300u);
    EXPECT_EQ(device->GetHeight(), 300u);
    ComPtr<IDirect3DRMFrame> camera;
    ASSERT_EQ(rm->CreateFrame(nullptr, camera.put()), D3DRM_OK);
    ComPtr<IDirect3DRMViewport> view;
    EXPECT_EQ(rm->CreateViewport(device.get(), camera.get(), 10, 0, 300, 300, view.put()), D3DRMERR_BADVALUE)
        << "wider than the device";
    EXPECT_EQ(rm->CreateViewport(device.get(), nullptr, 0, 0, 300, 300, view.put()), D3DRMERR_BADOBJECT);
    ComPtr<IDirect3DRMLight> light;
    EXPECT_EQ(rm->CreateLightRGB(D3DRMLIGHT_SPOT, 1, 1, 1, light.put()), D3DRMERR_BADVALUE);
    ComPtr<IDirect3DRMTexture> texture;
    EXPECT_EQ(rm->LoadTexture("/nonexistent/3dbackgnd.bmp", texture.put()), D3DRMERR_FILENOTFOUND);
    std::string junk = WriteTemp("junk.bmp", "BM not really");
    EXPECT_EQ(rm->LoadTexture(junk.c_str(), texture.put()), D3DRMERR_BADFILE);
    EXPECT_EQ(device->SetQuality(0xffff), D3DRMERR_BADVALUE);
    ComPtr<IDirectDrawClipper> aggregated;
    EXPECT_EQ(DirectDrawCreateClipper(0, aggregated.put(), rm.get()), CLASS_E_NOAGGREGATION);
    // A mesh answers as a visual with the same pointer a pick returns.
    ComPtr<IDirect3DRMMeshBuilder> builder;
    ASSERT_EQ(rm->CreateMeshBuilder(builder.put()), D3DRM_OK);
    ComPtr<IDirect3DRMMesh> mesh;
    ASSERT_EQ(builder->CreateMesh(mesh.put()), D3DRM_OK);
    ComPtr<IDirect3DRMVisual> visual;
    ASSERT_EQ(mesh->QueryInterface(IID_IDirect3DRMVisual, visual.put_void()), S_OK);
    EXPECT_EQ(visual.get(), static_cast<IDirect3DRMVisual*>(mesh.get()));
}

// The layer's fault plan has the shape every layer's plan has.
class RetainedModeLayer : public FaultPlanLayer {
public:
    RetainedModeLayer() {
        call = "Direct3DRMCreate";
        release = "IDirect3DRM::Release";
    }
    std::unique_ptr<ole::testing::FaultPlan> NewPlan() override { return std::make_unique<FaultPlan>(); }
    HRESULT Make() override {
        IDirect3DRM* rm = nullptr;
        const HRESULT hr = Direct3DRMCreate(&rm);
        if (rm)
            rm->Release();
        return hr;
    }
};
INSTANTIATE_TEST_SUITE_P(Layer, FaultPlanShape,
                         ::testing::Values(FaultPlanLayerCase{
                             "RetainedMode", [] { return std::make_unique<RetainedModeLayer>(); }}),
                         FaultPlanLayerName);

} // namespace
} // namespace rmtest
