// The retained-mode object that makes everything else, and the two entry points.
#include "objects.h"

#include <QFileInfo>
#include <QImageReader>

namespace rm {
namespace {

class D3DRM : public Object<IDirect3DRM, NameRM> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, ppv, {IID_IDirect3DRM}); }

    HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** frame) override {
        if (frame)
            *frame = nullptr;
        if (HRESULT hr = Enter(Call("CreateFrame")))
            return hr;
        if (!frame)
            return D3DRMERR_BADVALUE;
        auto* p = dynamic_cast<Frame*>(parent);
        if (parent && !p)
            return D3DRMERR_BADOBJECT;
        *frame = new Frame(p);
        return D3DRM_OK;
    }

    HRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** builder) override {
        if (builder)
            *builder = nullptr;
        if (HRESULT hr = Enter(Call("CreateMeshBuilder")))
            return hr;
        if (!builder)
            return D3DRMERR_BADVALUE;
        *builder = new MeshBuilder;
        return D3DRM_OK;
    }

    HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE r, D3DVALUE g, D3DVALUE b,
                           IDirect3DRMLight** light) override {
        if (light)
            *light = nullptr;
        if (HRESULT hr = Enter(Call("CreateLightRGB")))
            return hr;
        // Only the lights this renderer shades with; others would silently light nothing.
        if (!light || (type != D3DRMLIGHT_AMBIENT && type != D3DRMLIGHT_DIRECTIONAL))
            return D3DRMERR_BADVALUE;
        *light = new Light(type, {r, g, b});
        return D3DRM_OK;
    }

    HRESULT LoadTexture(const char* path, IDirect3DRMTexture** texture) override {
        if (texture)
            *texture = nullptr;
        if (HRESULT hr = Enter(Call("LoadTexture")))
            return hr;
        if (!texture || !path)
            return D3DRMERR_BADVALUE;
        QString file = QString::fromLocal8Bit(path);
        if (!QFileInfo(file).isFile())
            return D3DRMERR_FILENOTFOUND;
        // Read by the kind its name tells first: guessing asks (and loads) every image plug-in.
        QImageReader named(file, QFileInfo(file).suffix().toLatin1());
        named.setAutoDetectImageFormat(false);
        QImage image = named.read();
        if (image.isNull()) {
            QImageReader reader(file);
            image = reader.read();
        }
        if (image.isNull())
            return D3DRMERR_BADFILE;
        *texture = new Texture(std::move(image));
        return D3DRM_OK;
    }

    HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, const GUID* driver, int width, int height,
                                    IDirect3DRMDevice** device) override {
        if (device)
            *device = nullptr;
        if (HRESULT hr = Enter(Call("CreateDeviceFromClipper")))
            return hr;
        if (!device)
            return D3DRMERR_BADVALUE;
        auto* c = dynamic_cast<Clipper*>(clipper);
        if (!c)
            return D3DRMERR_BADOBJECT;
        if (driver && !(*driver == GUID_NULL))
            return D3DRMERR_BADDEVICE; // there is one driver, the default
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
            return D3DRMERR_BADVALUE;
        *device = new Device(c, width, height);
        return D3DRM_OK;
    }

    HRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y, DWORD width,
                           DWORD height, IDirect3DRMViewport** viewport) override {
        if (viewport)
            *viewport = nullptr;
        if (HRESULT hr = Enter(Call("CreateViewport")))
            return hr;
        if (!viewport)
            return D3DRMERR_BADVALUE;
        auto* d = dynamic_cast<Device*>(device);
        auto* cam = dynamic_cast<Frame*>(camera);
        if (!d || !cam)
            return D3DRMERR_BADOBJECT;
        const uint64_t dw = static_cast<uint64_t>(d->Width());
        const uint64_t dh = static_cast<uint64_t>(d->Height());
        if (width == 0 || height == 0 || uint64_t(x) + width > dw || uint64_t(y) + height > dh)
            return D3DRMERR_BADVALUE;
        *viewport = new Viewport(d, cam, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                 static_cast<int>(height));
        return D3DRM_OK;
    }
};

} // namespace
} // namespace rm

HRESULT Direct3DRMCreate(IDirect3DRM** d3drm) {
    if (d3drm)
        *d3drm = nullptr;
    if (HRESULT hr = rm::Enter("Direct3DRMCreate"))
        return hr;
    if (!d3drm)
        return D3DRMERR_BADVALUE;
    *d3drm = new rm::D3DRM;
    return D3DRM_OK;
}

HRESULT DirectDrawCreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer) {
    if (clipper)
        *clipper = nullptr;
    if (HRESULT hr = rm::Enter("DirectDrawCreateClipper"))
        return hr;
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *clipper = new rm::Clipper;
    return DD_OK;
}
