#pragma once
// Retained-mode 3-D: a tree of frames carrying meshes and lights, a device bound to a window
// through a clipper, and a viewport that clears, renders, picks and projects. Drawn by our own
// software rasterizer; the operations and result codes are those the scene code calls.
//
// Coordinates are left-handed: a frame's +z is its forward direction, +y its up, +x its right.
// A reference frame of nullptr in SetPosition/GetPosition/SetOrientation means the frame's parent.
//
// Comparing a picked visual with a mesh: every mesh is one object, and the IDirect3DRMVisual*
// that GetPick returns is the same pointer as static_cast<IDirect3DRMVisual*>(mesh); compare
// pointers of type IDirect3DRMVisual* (QueryInterface(IID_IDirect3DRMMesh) also answers it).

#include "ole/com.h"

using D3DVALUE = float;
using D3DCOLOR = DWORD;

struct D3DVECTOR {
    D3DVALUE x = 0, y = 0, z = 0;
};

// A projected point: x/w, y/w the viewport pixel (y downward), z/w the depth, w the distance.
struct D3DRMVECTOR4D {
    D3DVALUE x = 0, y = 0, z = 0, w = 0;
};

struct D3DRMPICKDESC {
    ULONG ulFaceIdx = 0;   // triangle of the visual that was hit
    LONG lGroupIdx = 0;    // always 0: meshes here have one group
    D3DVECTOR vPosition{}; // pixel x, pixel y and depth (z/w) of the hit
};

// Result codes.
constexpr HRESULT D3DRM_OK = 0;
constexpr HRESULT MakeD3DRMError(uint32_t code) {
    return MakeHResult(0x88780000u | code);
}
constexpr HRESULT D3DRMERR_BADOBJECT = MakeD3DRMError(0x01);
constexpr HRESULT D3DRMERR_BADTYPE = MakeD3DRMError(0x02);
constexpr HRESULT D3DRMERR_BADALLOC = MakeD3DRMError(0x03);
constexpr HRESULT D3DRMERR_FACEUSED = MakeD3DRMError(0x04);
constexpr HRESULT D3DRMERR_NOTFOUND = MakeD3DRMError(0x05);
constexpr HRESULT D3DRMERR_NOTDONEYET = MakeD3DRMError(0x06);
constexpr HRESULT D3DRMERR_FILENOTFOUND = MakeD3DRMError(0x07);
constexpr HRESULT D3DRMERR_BADFILE = MakeD3DRMError(0x08);
constexpr HRESULT D3DRMERR_BADDEVICE = MakeD3DRMError(0x09);
constexpr HRESULT D3DRMERR_BADVALUE = MakeD3DRMError(0x0A);
constexpr HRESULT D3DRMERR_BADMAJORVERSION = MakeD3DRMError(0x0B);
constexpr HRESULT D3DRMERR_BADMINORVERSION = MakeD3DRMError(0x0C);
constexpr HRESULT D3DRMERR_UNABLETOEXECUTE = MakeD3DRMError(0x0D);
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDOBJECT = MakeD3DRMError(0x80);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeD3DRMError(0x81);

// Lights.
using D3DRMLIGHTTYPE = DWORD;
constexpr D3DRMLIGHTTYPE D3DRMLIGHT_AMBIENT = 0;
constexpr D3DRMLIGHTTYPE D3DRMLIGHT_POINT = 1;
constexpr D3DRMLIGHTTYPE D3DRMLIGHT_SPOT = 2;
constexpr D3DRMLIGHTTYPE D3DRMLIGHT_DIRECTIONAL = 3;
constexpr D3DRMLIGHTTYPE D3DRMLIGHT_PARALLELPOINT = 4;

// Render quality: shade mode | lighting | fill mode.
using D3DRMRENDERQUALITY = DWORD;
constexpr DWORD D3DRMSHADE_FLAT = 0;
constexpr DWORD D3DRMSHADE_GOURAUD = 1;
constexpr DWORD D3DRMSHADE_MASK = 7;
constexpr DWORD D3DRMLIGHT_OFF = 0 << 3;
constexpr DWORD D3DRMLIGHT_ON = 1 << 3;
constexpr DWORD D3DRMLIGHT_MASK = 7 << 3;
constexpr DWORD D3DRMFILL_POINTS = 0 << 6;
constexpr DWORD D3DRMFILL_WIREFRAME = 1 << 6;
constexpr DWORD D3DRMFILL_SOLID = 2 << 6;
constexpr DWORD D3DRMFILL_MASK = 7 << 6;
constexpr D3DRMRENDERQUALITY D3DRMRENDER_UNLITFLAT = D3DRMSHADE_FLAT | D3DRMLIGHT_OFF | D3DRMFILL_SOLID;
constexpr D3DRMRENDERQUALITY D3DRMRENDER_FLAT = D3DRMSHADE_FLAT | D3DRMLIGHT_ON | D3DRMFILL_SOLID;
constexpr D3DRMRENDERQUALITY D3DRMRENDER_GOURAUD = D3DRMSHADE_GOURAUD | D3DRMLIGHT_ON | D3DRMFILL_SOLID;

// Mesh builder Load sources.
constexpr DWORD D3DRMLOAD_FROMFILE = 0;

// Clipper creation flags (none are defined; pass 0).
constexpr DWORD DDCLIPPER_NONE = 0;

constexpr IID IID_IDirect3DRM = ole::Guid("{5A8E1C01-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirectDrawClipper = ole::Guid("{5A8E1C02-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMDevice = ole::Guid("{5A8E1C03-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMViewport = ole::Guid("{5A8E1C04-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMFrame = ole::Guid("{5A8E1C05-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMVisual = ole::Guid("{5A8E1C06-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMMesh = ole::Guid("{5A8E1C07-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMMeshBuilder = ole::Guid("{5A8E1C08-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMLight = ole::Guid("{5A8E1C09-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMTexture = ole::Guid("{5A8E1C0A-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMPickedArray = ole::Guid("{5A8E1C0B-3D6B-4F21-9B7E-6C0D2A4E8F10}");
constexpr IID IID_IDirect3DRMFrameArray = ole::Guid("{5A8E1C0C-3D6B-4F21-9B7E-6C0D2A4E8F10}");

struct IDirect3DRMFrame;
struct IDirect3DRMVisual;

// The window a device presents into.
struct IDirectDrawClipper : IUnknown {
    virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
    virtual HRESULT GetHWnd(HWND* hwnd) = 0;
};

// Anything a frame can carry and a pick can hit.
struct IDirect3DRMVisual : IUnknown {};

struct IDirect3DRMMesh : IDirect3DRMVisual {
    virtual DWORD GetFaceCount() = 0;
};

struct IDirect3DRMTexture : IUnknown {};

struct IDirect3DRMLight : IUnknown {
    virtual HRESULT SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) = 0;
    virtual D3DRMLIGHTTYPE GetType() = 0;
};

struct IDirect3DRMMeshBuilder : IDirect3DRMVisual {
    // Adds the meshes of a text .x file (name: one mesh or frame of the file, nullptr for all).
    // callback/arg (texture loading) are accepted and not used.
    virtual HRESULT Load(const char* path, const char* name, DWORD flags, void* callback, void* arg) = 0;
    // The colour of every face.
    virtual HRESULT SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) = 0;
    virtual HRESULT SetQuality(D3DRMRENDERQUALITY quality) = 0;
    virtual D3DRMRENDERQUALITY GetQuality() = 0;
    // A mesh holding a copy of the faces, colours and quality built so far.
    virtual HRESULT CreateMesh(IDirect3DRMMesh** mesh) = 0;
    virtual DWORD GetFaceCount() = 0;
    virtual DWORD GetVertexCount() = 0;
};

struct IDirect3DRMFrame : IUnknown {
    virtual HRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) = 0;
    virtual HRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* position) = 0;
    // Points the frame's +z along dir and its +y along up (made perpendicular to dir). A zero up
    // keeps the view's roll: the reference frame's +x becomes up (its +y if dir runs along +x).
    virtual HRESULT SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz,
                                   D3DVALUE ux, D3DVALUE uy, D3DVALUE uz) = 0;
    virtual HRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* dir, D3DVECTOR* up) = 0;
    virtual HRESULT AddVisual(IDirect3DRMVisual* visual) = 0;
    virtual HRESULT DeleteVisual(IDirect3DRMVisual* visual) = 0;
    virtual HRESULT AddLight(IDirect3DRMLight* light) = 0;
    // Stretched over every viewport that looks into this frame's scene; nullptr removes it.
    virtual HRESULT SetSceneBackgroundImage(IDirect3DRMTexture* texture) = 0;
    // The parent, with a reference for the caller; nullptr for a scene root.
    virtual HRESULT GetParent(IDirect3DRMFrame** parent) = 0;
};

struct IDirect3DRMFrameArray : IUnknown {
    virtual DWORD GetSize() = 0;
    virtual HRESULT GetElement(DWORD index, IDirect3DRMFrame** frame) = 0;
};

// Visuals under one pixel, nearest first; each with the frames from the scene root down to the
// frame that carries it.
struct IDirect3DRMPickedArray : IUnknown {
    virtual DWORD GetSize() = 0;
    // Every pointer may be nullptr; the objects returned carry a reference for the caller.
    virtual HRESULT GetPick(DWORD index, IDirect3DRMVisual** visual, IDirect3DRMFrameArray** frames,
                            D3DRMPICKDESC* desc) = 0;
};

// A colour and depth buffer that presents into the clipper's window at (0, 0).
struct IDirect3DRMDevice : IUnknown {
    virtual DWORD GetWidth() = 0;
    virtual DWORD GetHeight() = 0;
    virtual HRESULT SetQuality(D3DRMRENDERQUALITY quality) = 0;
    virtual D3DRMRENDERQUALITY GetQuality() = 0;
    // Levels per colour channel of shaded faces (2..256).
    virtual HRESULT SetShades(DWORD shades) = 0;
    virtual DWORD GetShades() = 0;
    // Copies the colour buffer into the window's client surface. A device whose clipper has no
    // window renders off screen and Update has nothing to present.
    virtual HRESULT Update() = 0;
};

// Perspective view from a camera frame: field half-height at front distance 1.0 by default,
// depth z/w = back / (back - front) * (1 - front / d) with d the distance along the view axis.
struct IDirect3DRMViewport : IUnknown {
    virtual HRESULT SetBack(D3DVALUE back) = 0;
    virtual D3DVALUE GetBack() = 0;
    virtual HRESULT SetFront(D3DVALUE front) = 0;
    virtual D3DVALUE GetFront() = 0;
    virtual HRESULT SetField(D3DVALUE field) = 0;
    virtual D3DVALUE GetField() = 0;
    // Background image of the camera's scene stretched over the viewport (black without one);
    // depth reset to the back plane.
    virtual HRESULT Clear() = 0;
    // Draws the frame and everything below it, lit by the lights found there.
    virtual HRESULT Render(IDirect3DRMFrame* frame) = 0;
    virtual HRESULT Pick(LONG x, LONG y, IDirect3DRMPickedArray** picked) = 0;
    // Scene-root coordinates to the homogeneous projected point and back.
    virtual HRESULT Transform(D3DRMVECTOR4D* out, D3DVECTOR* in) = 0;
    virtual HRESULT InverseTransform(D3DVECTOR* out, D3DRMVECTOR4D* in) = 0;
};

struct IDirect3DRM : IUnknown {
    virtual HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** frame) = 0;
    virtual HRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** builder) = 0;
    virtual HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE r, D3DVALUE g, D3DVALUE b,
                                   IDirect3DRMLight** light) = 0;
    // A BMP (or any picture format Qt reads).
    virtual HRESULT LoadTexture(const char* path, IDirect3DRMTexture** texture) = 0;
    // driver: nullptr for the default (the only one).
    virtual HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, const GUID* driver, int width,
                                            int height, IDirect3DRMDevice** device) = 0;
    virtual HRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y,
                                   DWORD width, DWORD height, IDirect3DRMViewport** viewport) = 0;
};

HRESULT Direct3DRMCreate(IDirect3DRM** d3drm);
// outer must be nullptr (no aggregation).
HRESULT DirectDrawCreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer);
