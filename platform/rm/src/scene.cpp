// Frames, lights, textures, meshes and the mesh builder.
#include "objects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace rm {

namespace {
glm::dvec3 Vec(D3DVALUE x, D3DVALUE y, D3DVALUE z) {
    return {x, y, z};
}

D3DVECTOR ToD3D(const glm::dvec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
} // namespace

// Stray bits outside the three fields are refused, and so is Phong shading, which is numbered
// above Gouraud.
bool IsValidQuality(D3DRMRENDERQUALITY q) {
    return (q & ~(D3DRMSHADE_MASK | D3DRMLIGHT_MASK | D3DRMFILL_MASK)) == 0 &&
           (q & D3DRMSHADE_MASK) <= D3DRMSHADE_GOURAUD && (q & D3DRMLIGHT_MASK) <= D3DRMLIGHT_ON &&
           (q & D3DRMFILL_MASK) <= D3DRMFILL_SOLID;
}

void Geometry::ComputeNormals() {
    // Corners at the same place share one normal, however the file numbered its vertices, so
    // Gouraud shading runs smoothly across the faces that meet there.
    std::map<std::tuple<float, float, float>, glm::vec3> atPlace;
    auto key = [&](uint32_t i) { return std::tuple(positions[i].x, positions[i].y, positions[i].z); };
    for (auto& f : faces) {
        // Faces run clockwise seen from the front in these left-handed coordinates, so this cross
        // product points out of the front.
        glm::vec3 n =
            glm::cross(positions[f.v[1]] - positions[f.v[0]], positions[f.v[2]] - positions[f.v[0]]);
        float len = glm::length(n);
        // A face without area gets a zero normal instead of a division by zero, and so adds
        // nothing at its corners.
        f.normal = len > 0 ? n / len : glm::vec3(0.0f);
        // Unit normals are summed, so each face weighs the same whatever its size: (0,1,0) and
        // (1,0,0) meeting at a corner add to (1,1,0), which becomes about (0.71,0.71,0) below.
        for (uint32_t i : f.v)
            atPlace[key(i)] += f.normal;
    }
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i < positions.size(); ++i) {
        auto it = atPlace.find(key(static_cast<uint32_t>(i)));
        if (it == atPlace.end())
            continue;
        float len = glm::length(it->second);
        normals[i] = len > 0 ? it->second / len : glm::vec3(0.0f);
    }
}

// --- Texture, light ---

Texture::Texture(QImage image) : m_image(image.convertToFormat(QImage::Format_RGB32)) {
    // Serials start at 1 and go up with each texture, which leaves 0 free for Viewport::Clear to
    // mean no background, and lets it tell a new texture from an old one at the same address.
    static uint64_t next = 0;
    m_serial = ++next;
}

HRESULT Light::SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) {
    if (HRESULT hr = Enter(Call("SetColorRGB")))
        return hr;
    m_colour = {r, g, b};
    return D3DRM_OK;
}

// --- Frame ---

Frame::Frame(Frame* parent) : m_parent(parent) {
    // The parent holds its children through Own while m_parent is a plain pointer back up, so the
    // two do not keep each other alive.
    if (parent)
        parent->m_children.push_back(Own<Frame>::Share(this));
}

Frame::~Frame() {
    // A child may live on through a reference held elsewhere; with its back pointer cleared it
    // becomes a root instead of following a dead parent.
    for (auto& c : m_children)
        c->m_parent = nullptr;
}

Frame* Frame::Root() {
    Frame* f = this;
    while (f->m_parent)
        f = f->m_parent;
    return f;
}

Placement Frame::ParentWorld() const {
    return m_parent ? m_parent->World() : Placement{};
}

// Worked out afresh up the chain of parents on each call, so moving a frame moves everything below
// it with nothing to refresh.
Placement Frame::World() const {
    return ParentWorld().Then(m_local);
}

// A null reference means the parent, or the world itself for a root. After an error the placement
// returned is only a filler, so callers test hr first.
Placement Frame::ReferenceWorld(IDirect3DRMFrame* reference, HRESULT& hr) const {
    hr = D3DRM_OK;
    if (!reference)
        return ParentWorld();
    auto* ref = dynamic_cast<Frame*>(reference);
    if (!ref) {
        hr = D3DRMERR_BADOBJECT;
        return {};
    }
    return ref->World();
}

HRESULT Frame::SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) {
    if (HRESULT hr = Enter(Call("SetPosition")))
        return hr;
    // Relative to the parent the values are kept exactly, so they read back unchanged.
    if (!reference || reference == m_parent) {
        m_local.t = Vec(x, y, z);
        return D3DRM_OK;
    }
    HRESULT hr;
    Placement ref = ReferenceWorld(reference, hr);
    if (FAILED(hr))
        return hr;
    // Goes from the reference up to the world, then down into the parent. With unrotated frames, a
    // reference at x = 3 and a parent at x = 10, a given x of 1 is 4 in the world and -6 is
    // stored.
    m_local.t = ParentWorld().Inverse().Apply(ref.Apply(Vec(x, y, z)));
    return D3DRM_OK;
}

HRESULT Frame::GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* position) {
    if (HRESULT hr = Enter(Call("GetPosition")))
        return hr;
    if (!position)
        return D3DRMERR_BADVALUE;
    if (!reference || reference == m_parent) {
        *position = ToD3D(m_local.t);
        return D3DRM_OK;
    }
    HRESULT hr;
    Placement ref = ReferenceWorld(reference, hr);
    if (FAILED(hr))
        return hr;
    *position = ToD3D(ref.Inverse().Apply(World().t));
    return D3DRM_OK;
}

HRESULT Frame::SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                              D3DVALUE uy, D3DVALUE uz) {
    if (HRESULT hr = Enter(Call("SetOrientation")))
        return hr;
    HRESULT hr;
    Placement ref = ReferenceWorld(reference, hr);
    if (FAILED(hr))
        return hr;
    glm::dvec3 dir = Vec(dx, dy, dz);
    if (glm::length(dir) == 0)
        return D3DRMERR_BADVALUE;
    glm::dvec3 z = glm::normalize(dir);
    glm::dvec3 up = Vec(ux, uy, uz);
    // Removes the part of u along z, leaving what is square to the view: for z (0,0,1) an up of
    // (0,1,1) becomes (0,1,0).
    auto perpendicular = [&](glm::dvec3 u) { return u - glm::dot(u, z) * z; };
    glm::dvec3 y;
    if (glm::length(up) == 0) {
        // The view keeps its roll: the reference's +x is up, or its +y when looking along x.
        y = perpendicular({1, 0, 0});
        if (glm::length(y) < 1e-9)
            y = perpendicular({0, 1, 0});
    } else {
        y = perpendicular(up);
        // The limit grows with the length of up, so a short up vector is not refused for its size,
        // only one that is practically parallel to the direction.
        if (glm::length(y) < 1e-9 * glm::length(up))
            return D3DRMERR_BADVALUE;
    }
    y = glm::normalize(y);
    glm::dvec3 x = glm::cross(y, z); // right = up x forward in left-handed coordinates
    glm::dmat3 inRef(x, y, z);
    // The axes go from the reference to the world and then into the parent. The transpose serves
    // as the inverse, which holds only while r stays a pure rotation. The position is left alone.
    m_local.r = glm::transpose(ParentWorld().r) * (ref.r * inRef);
    return D3DRM_OK;
}

HRESULT Frame::GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* dir, D3DVECTOR* up) {
    if (HRESULT hr = Enter(Call("GetOrientation")))
        return hr;
    HRESULT hr;
    Placement ref = ReferenceWorld(reference, hr);
    if (FAILED(hr))
        return hr;
    glm::dmat3 r = glm::transpose(ref.r) * World().r;
    if (dir)
        *dir = ToD3D(r[2]);
    if (up)
        *up = ToD3D(r[1]);
    return D3DRM_OK;
}

HRESULT Frame::AddVisual(IDirect3DRMVisual* visual) {
    if (HRESULT hr = Enter(Call("AddVisual")))
        return hr;
    auto* data = dynamic_cast<VisualData*>(visual);
    if (!data)
        return D3DRMERR_BADOBJECT;
    // The plain pointer data stays valid because the Own beside it keeps the object alive. Adding
    // a visual twice makes two entries, and DeleteVisual takes out one of them per call.
    m_visuals.push_back({Own<Counted>::Share(data->AsCounted()), data});
    return D3DRM_OK;
}

HRESULT Frame::DeleteVisual(IDirect3DRMVisual* visual) {
    if (HRESULT hr = Enter(Call("DeleteVisual")))
        return hr;
    auto it = std::find_if(m_visuals.begin(), m_visuals.end(),
                           [&](const Carried& c) { return c.data->AsVisual() == visual; });
    if (it == m_visuals.end())
        return D3DRMERR_NOTFOUND;
    m_visuals.erase(it);
    return D3DRM_OK;
}

HRESULT Frame::AddLight(IDirect3DRMLight* light) {
    if (HRESULT hr = Enter(Call("AddLight")))
        return hr;
    auto* l = dynamic_cast<Light*>(light);
    if (!l)
        return D3DRMERR_BADOBJECT;
    m_lights.push_back(Own<Light>::Share(l));
    return D3DRM_OK;
}

HRESULT Frame::SetSceneBackgroundImage(IDirect3DRMTexture* texture) {
    if (HRESULT hr = Enter(Call("SetSceneBackgroundImage")))
        return hr;
    auto* t = dynamic_cast<Texture*>(texture);
    if (texture && !t)
        return D3DRMERR_BADOBJECT;
    // The background belongs to the scene, whichever of its frames is asked.
    Root()->m_background = Own<Texture>::Share(t);
    return D3DRM_OK;
}

HRESULT Frame::GetParent(IDirect3DRMFrame** parent) {
    if (HRESULT hr = Enter(Call("GetParent")))
        return hr;
    if (!parent)
        return D3DRMERR_BADVALUE;
    *parent = m_parent;
    // The caller gets a reference of its own to release. A root frame has no parent to give: the
    // result is then null with D3DRM_OK.
    if (m_parent)
        m_parent->Ref();
    return D3DRM_OK;
}

// --- Mesh builder ---

HRESULT MeshBuilder::Load(const char* path, const char* name, DWORD flags, void*, void*) {
    if (HRESULT hr = Enter(Call("Load")))
        return hr;
    if (!path || flags != D3DRMLOAD_FROMFILE)
        return D3DRMERR_BADVALUE;
    // Read into a separate geometry first, so a failed load leaves the builder as it was.
    Geometry loaded;
    if (HRESULT hr = LoadXFile(path, name, loaded); FAILED(hr))
        return hr;
    // The new faces count their vertices from 0, so they are shifted past those already held: with
    // 8 positions in the builder, index 2 becomes 10.
    uint32_t base = static_cast<uint32_t>(m_geo.positions.size());
    m_geo.positions.insert(m_geo.positions.end(), loaded.positions.begin(), loaded.positions.end());
    for (auto f : loaded.faces) {
        for (auto& v : f.v)
            v += base;
        m_geo.faces.push_back(f);
    }
    // Run over the whole builder, since new faces may touch places where old ones already meet.
    m_geo.ComputeNormals();
    return D3DRM_OK;
}

HRESULT MeshBuilder::SetColorRGB(D3DVALUE r, D3DVALUE g, D3DVALUE b) {
    if (HRESULT hr = Enter(Call("SetColorRGB")))
        return hr;
    for (auto& f : m_geo.faces)
        f.colour = {r, g, b};
    return D3DRM_OK;
}

HRESULT MeshBuilder::SetQuality(D3DRMRENDERQUALITY quality) {
    if (HRESULT hr = Enter(Call("SetQuality")))
        return hr;
    if (!IsValidQuality(quality))
        return D3DRMERR_BADVALUE;
    m_quality = quality;
    return D3DRM_OK;
}

HRESULT MeshBuilder::CreateMesh(IDirect3DRMMesh** mesh) {
    // Cleared before Enter can fail, so the caller finds null after an error rather than a stale
    // pointer.
    if (mesh)
        *mesh = nullptr;
    if (HRESULT hr = Enter(Call("CreateMesh")))
        return hr;
    if (!mesh)
        return D3DRMERR_BADVALUE;
    *mesh = new Mesh(m_geo, m_quality);
    return D3DRM_OK;
}

// --- Pick results ---

DWORD FrameArray::GetSize() {
    Enter(Call("GetSize"));
    return static_cast<DWORD>(m_frames.size());
}

HRESULT FrameArray::GetElement(DWORD index, IDirect3DRMFrame** frame) {
    if (frame)
        *frame = nullptr;
    if (HRESULT hr = Enter(Call("GetElement")))
        return hr;
    if (!frame || index >= m_frames.size())
        return D3DRMERR_BADVALUE;
    *frame = m_frames[index].get();
    m_frames[index]->Ref();
    return D3DRM_OK;
}

DWORD PickedArray::GetSize() {
    Enter(Call("GetSize"));
    return static_cast<DWORD>(m_hits.size());
}

HRESULT PickedArray::GetPick(DWORD index, IDirect3DRMVisual** visual, IDirect3DRMFrameArray** frames,
                             D3DRMPICKDESC* desc) {
    // Each output may be null when the caller does not want it. The two pointers are cleared
    // before the first chance to fail; desc is written only on success.
    if (visual)
        *visual = nullptr;
    if (frames)
        *frames = nullptr;
    if (HRESULT hr = Enter(Call("GetPick")))
        return hr;
    if (index >= m_hits.size())
        return D3DRMERR_BADVALUE;
    const Hit& h = m_hits[index];
    if (visual) {
        *visual = h.visual;
        // The visual is stored as a plain pointer to the object that keep holds, so the caller's
        // reference is taken through keep.
        h.keep->Ref();
    }
    if (frames) {
        *frames = h.frames.get();
        h.frames->Ref();
    }
    if (desc)
        *desc = h.desc;
    return D3DRM_OK;
}

} // namespace rm
