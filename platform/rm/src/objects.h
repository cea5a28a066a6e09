#pragma once
// The layer's objects behind the public interfaces. Objects hold each other through Own<>, which
// counts references without going through the public AddRef/Release, so the fault plan records
// only what callers do.

#include "rm/d3drm.h"
#include "rm/raster.h"
#include "rm/testing.h"

#include <QImage>
#include <QTimer>

#include <glm/glm.hpp>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace rm {

// Records a call with the installed fault plan (if any); a non-zero result is the planned failure.
HRESULT Enter(std::string_view call);
void CountLive(std::string_view interfaceName, int delta);

class Counted {
public:
    virtual ~Counted() = default;
    ULONG Ref() { return ++m_refs; }
    ULONG Unref() {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// An internal counted reference.
template <class T> class Own {
public:
    Own() = default;
    static Own Adopt(T* p) {
        Own o;
        o.m_p = p;
        return o;
    }
    static Own Share(T* p) {
        if (p)
            p->Ref();
        return Adopt(p);
    }
    Own(const Own& o) : m_p(o.m_p) {
        if (m_p)
            m_p->Ref();
    }
    Own(Own&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Own& operator=(Own o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~Own() {
        if (m_p)
            m_p->Unref();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// Reference counting and identity for one public interface. Name is the interface's name, used
// in call records and live counts.
template <class Iface, class Name> class Object : public Iface, public Counted {
public:
    Object() { CountLive(Name::value, +1); }
    ~Object() override { CountLive(Name::value, -1); }
    ULONG AddRef() override { return Ref(); }
    ULONG Release() override {
        Enter(Call("Release"));
        return Unref();
    }

protected:
    static std::string Call(std::string_view method) {
        std::string s(Name::value);
        s += "::";
        s += method;
        return s;
    }
    // Answers IUnknown and the given interface ids with this object.
    HRESULT Answer(REFIID riid, void** ppv, std::initializer_list<IID> ids) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(static_cast<Iface*>(this));
        } else {
            for (const IID& id : ids)
                if (riid == id)
                    *ppv = static_cast<Iface*>(this);
        }
        if (!*ppv)
            return E_NOINTERFACE;
        Ref();
        return S_OK;
    }
};

#define QUORVEL_RM_NAME(tag, text)                                                                           \
    struct tag {                                                                                             \
        static constexpr std::string_view value = text;                                                      \
    }
QUORVEL_RM_NAME(NameRM, "IDirect3DRM");
QUORVEL_RM_NAME(NameClipper, "IDirectDrawClipper");
QUORVEL_RM_NAME(NameDevice, "IDirect3DRMDevice");
QUORVEL_RM_NAME(NameViewport, "IDirect3DRMViewport");
QUORVEL_RM_NAME(NameFrame, "IDirect3DRMFrame");
QUORVEL_RM_NAME(NameMesh, "IDirect3DRMMesh");
QUORVEL_RM_NAME(NameMeshBuilder, "IDirect3DRMMeshBuilder");
QUORVEL_RM_NAME(NameLight, "IDirect3DRMLight");
QUORVEL_RM_NAME(NameTexture, "IDirect3DRMTexture");
QUORVEL_RM_NAME(NamePickedArray, "IDirect3DRMPickedArray");
QUORVEL_RM_NAME(NameFrameArray, "IDirect3DRMFrameArray");
#undef QUORVEL_RM_NAME

// A rigid placement: p' = r * p + t (r orthonormal).
struct Placement {
    glm::dmat3 r{1.0};
    glm::dvec3 t{0.0};

    glm::dvec3 Apply(const glm::dvec3& p) const { return r * p + t; }
    Placement Then(const Placement& inner) const { return {r * inner.r, r * inner.t + t}; }
    Placement Inverse() const {
        glm::dmat3 rt = glm::transpose(r);
        return {rt, -(rt * t)};
    }
};

// Triangles with one colour each; vertex normals for Gouraud shading.
struct Geometry {
    struct Face {
        uint32_t v[3];
        glm::vec3 normal;
        glm::vec3 colour;
    };
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<Face> faces;

    // Face normals and vertex normals (mean of the faces around) from the positions.
    void ComputeNormals();
};

// What a frame needs of anything it carries.
class VisualData {
public:
    virtual ~VisualData() = default;
    virtual const Geometry& Geo() const = 0;
    virtual D3DRMRENDERQUALITY Quality() const = 0;
    virtual IDirect3DRMVisual* AsVisual() = 0;
    virtual Counted* AsCounted() = 0;
};

class Texture : public Object<IDirect3DRMTexture, NameTexture> {
public:
    explicit Texture(QImage image);
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMTexture});
    }
    const QImage& Image() const { return m_image; }
    // Distinguishes textures for caches even when an address is reused.
    uint64_t Serial() const { return m_serial; }

private:
    QImage m_image;
    uint64_t m_serial;
};

class Light : public Object<IDirect3DRMLight, NameLight> {
public:
    Light(D3DRMLIGHTTYPE type, glm::vec3 colour) : m_type(type), m_colour(colour) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMLight});
    }
    HRESULT SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) override;
    D3DRMLIGHTTYPE GetType() override {
        Enter(Call("GetType"));
        return m_type;
    }
    D3DRMLIGHTTYPE Type() const { return m_type; }
    glm::vec3 Colour() const { return m_colour; }

private:
    D3DRMLIGHTTYPE m_type;
    glm::vec3 m_colour;
};

class Frame : public Object<IDirect3DRMFrame, NameFrame> {
public:
    struct Carried {
        Own<Counted> keep;
        VisualData* data;
    };

    explicit Frame(Frame* parent);
    ~Frame() override;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMFrame});
    }
    HRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) override;
    HRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* position) override;
    HRESULT SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                           D3DVALUE uy, D3DVALUE uz) override;
    HRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* dir, D3DVECTOR* up) override;
    HRESULT AddVisual(IDirect3DRMVisual* visual) override;
    HRESULT DeleteVisual(IDirect3DRMVisual* visual) override;
    HRESULT AddLight(IDirect3DRMLight* light) override;
    HRESULT SetSceneBackgroundImage(IDirect3DRMTexture* texture) override;
    HRESULT GetParent(IDirect3DRMFrame** parent) override;

    Frame* Parent() const { return m_parent; }
    Frame* Root();
    // Frame to scene-root coordinates.
    Placement World() const;
    const std::vector<Own<Frame>>& Children() const { return m_children; }
    const std::vector<Carried>& Visuals() const { return m_visuals; }
    const std::vector<Own<Light>>& Lights() const { return m_lights; }
    Texture* Background() const { return m_background.get(); }

private:
    // The reference frame's placement in scene-root coordinates (nullptr: the parent).
    Placement ReferenceWorld(IDirect3DRMFrame* reference, HRESULT& hr) const;
    Placement ParentWorld() const;

    Frame* m_parent; // not owned: a parent owns its children and detaches them when it goes
    Placement m_local;
    std::vector<Own<Frame>> m_children;
    std::vector<Carried> m_visuals;
    std::vector<Own<Light>> m_lights;
    Own<Texture> m_background;
};

class Mesh : public Object<IDirect3DRMMesh, NameMesh>, public VisualData {
public:
    Mesh(Geometry geometry, D3DRMRENDERQUALITY quality) : m_geo(std::move(geometry)), m_quality(quality) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMVisual, IID_IDirect3DRMMesh});
    }
    DWORD GetFaceCount() override { return static_cast<DWORD>(m_geo.faces.size()); }
    const Geometry& Geo() const override { return m_geo; }
    D3DRMRENDERQUALITY Quality() const override { return m_quality; }
    IDirect3DRMVisual* AsVisual() override { return this; }
    Counted* AsCounted() override { return this; }

private:
    Geometry m_geo;
    D3DRMRENDERQUALITY m_quality;
};

class MeshBuilder : public Object<IDirect3DRMMeshBuilder, NameMeshBuilder>, public VisualData {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMVisual, IID_IDirect3DRMMeshBuilder});
    }
    HRESULT Load(const char* path, const char* name, DWORD flags, void* callback, void* arg) override;
    HRESULT SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) override;
    HRESULT SetQuality(D3DRMRENDERQUALITY quality) override;
    D3DRMRENDERQUALITY GetQuality() override { return m_quality; }
    HRESULT CreateMesh(IDirect3DRMMesh** mesh) override;
    DWORD GetFaceCount() override { return static_cast<DWORD>(m_geo.faces.size()); }
    DWORD GetVertexCount() override { return static_cast<DWORD>(m_geo.positions.size()); }
    const Geometry& Geo() const override { return m_geo; }
    D3DRMRENDERQUALITY Quality() const override { return m_quality; }
    IDirect3DRMVisual* AsVisual() override { return this; }
    Counted* AsCounted() override { return this; }

private:
    Geometry m_geo;
    D3DRMRENDERQUALITY m_quality = D3DRMRENDER_GOURAUD;
};

// Shade, light and fill modes that the layer knows.
bool IsValidQuality(D3DRMRENDERQUALITY q);

// Reads the meshes of a .x file in the file's own (left-handed) coordinates, with each mesh's
// frame transforms applied. name selects one mesh or frame; nullptr takes all.
HRESULT LoadXFile(const char* path, const char* name, Geometry& out);

class Clipper : public Object<IDirectDrawClipper, NameClipper> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirectDrawClipper});
    }
    HRESULT SetHWnd(DWORD flags, HWND hwnd) override;
    HRESULT GetHWnd(HWND* hwnd) override;
    HWND Window() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

class Device : public Object<IDirect3DRMDevice, NameDevice> {
public:
    Device(Clipper* clipper, int width, int height);
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMDevice});
    }
    DWORD GetWidth() override;
    DWORD GetHeight() override;
    HRESULT SetQuality(D3DRMRENDERQUALITY quality) override;
    D3DRMRENDERQUALITY GetQuality() override;
    HRESULT SetShades(DWORD shades) override;
    DWORD GetShades() override;
    HRESULT Update() override;

    // The buffers a clear and a render work in. A window's device gives them back once its view
    // has stood still for a while (the window keeps the picture), and makes them anew for the
    // next clear as a new device would.
    QImage& Colour() {
        Hold();
        return m_colour;
    }
    std::vector<float>& Depth() {
        Hold();
        return m_depth;
    }
    // What the colour buffer holds now, without making it again: null once let go.
    const QImage& HeldColour() const { return m_colour; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    D3DRMRENDERQUALITY Quality() const { return m_quality; }
    DWORD Shades() const { return m_shades; }

    // A clear and a render of a view with a small model in it: the clear need only lay the
    // background again where the last renders drew, not over the whole view. `cleared` names the
    // clear the buffers hold (its viewport, and the background's serial or 0 for black) inside
    // that viewport, everywhere outside `drawn`.
    struct ClearState {
        const void* viewport = nullptr;
        uint64_t background = 0;
    };
    ClearState cleared;
    raster::PixelRect drawn{0, 0, 0, 0}; // empty while x0 >= x1

private:
    void Hold();
    void LetGo();

    Own<Clipper> m_clipper;
    int m_width, m_height;
    QImage m_colour;
    std::vector<float> m_depth;
    QTimer m_still; // runs from each update of a window's device until the buffers are let go
    D3DRMRENDERQUALITY m_quality = D3DRMRENDER_FLAT;
    DWORD m_shades = 256;
};

class Viewport : public Object<IDirect3DRMViewport, NameViewport> {
public:
    Viewport(Device* device, Frame* camera, int x, int y, int width, int height);
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMViewport});
    }
    HRESULT SetBack(D3DVALUE back) override;
    D3DVALUE GetBack() override;
    HRESULT SetFront(D3DVALUE front) override;
    D3DVALUE GetFront() override;
    HRESULT SetField(D3DVALUE field) override;
    D3DVALUE GetField() override;
    HRESULT Clear() override;
    HRESULT Render(IDirect3DRMFrame* frame) override;
    HRESULT Pick(LONG x, LONG y, IDirect3DRMPickedArray** picked) override;
    HRESULT Transform(D3DRMVECTOR4D* out, D3DVECTOR* in) override;
    HRESULT InverseTransform(D3DVECTOR* out, D3DRMVECTOR4D* in) override;

private:
    struct Projection;
    Projection Project() const;

    Own<Device> m_device;
    Own<Frame> m_camera;
    int m_x, m_y, m_width, m_height;
    double m_front = 1.0, m_back = 100.0, m_field = 0.5;
    // The scene's background stretched to this viewport, made once per texture.
    QImage m_stretched;
    uint64_t m_stretchedSerial = 0;
};

class FrameArray : public Object<IDirect3DRMFrameArray, NameFrameArray> {
public:
    explicit FrameArray(std::vector<Own<Frame>> frames) : m_frames(std::move(frames)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMFrameArray});
    }
    DWORD GetSize() override;
    HRESULT GetElement(DWORD index, IDirect3DRMFrame** frame) override;

private:
    std::vector<Own<Frame>> m_frames;
};

class PickedArray : public Object<IDirect3DRMPickedArray, NamePickedArray> {
public:
    struct Hit {
        Own<Counted> keep;
        IDirect3DRMVisual* visual;
        Own<FrameArray> frames;
        D3DRMPICKDESC desc;
    };
    explicit PickedArray(std::vector<Hit> hits) : m_hits(std::move(hits)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, ppv, {IID_IDirect3DRMPickedArray});
    }
    DWORD GetSize() override;
    HRESULT GetPick(DWORD index, IDirect3DRMVisual** visual, IDirect3DRMFrameArray** frames,
                    D3DRMPICKDESC* desc) override;

private:
    std::vector<Hit> m_hits;
};

} // namespace rm
