// Clipper, device and viewport: projection, clearing, lighting, rendering through the
// rasterizer (rm/raster.h) and picking.
#include "objects.h"

#include "rm/raster.h"
#include "ui/wnd.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <malloc.h>

namespace rm {

using raster::Pack;
using raster::PixelRect;
using raster::Rasterize;
using raster::ScreenVertex;

// --- Clipper ---

HRESULT Clipper::SetHWnd(DWORD, HWND hwnd) {
    if (HRESULT hr = Enter(Call("SetHWnd")))
        return hr;
    m_hwnd = hwnd;
    return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* hwnd) {
    if (HRESULT hr = Enter(Call("GetHWnd")))
        return hr;
    if (!hwnd)
        return DDERR_INVALIDPARAMS;
    *hwnd = m_hwnd;
    return DD_OK;
}

// --- Device ---

// How long a window's view stands still before its device lets its buffers go: longer than the
// pauses of a drag or of a path playing back, so those keep drawing into the same buffers.
constexpr int kStillMs = 1000;

Device::Device(Clipper* clipper, int width, int height)
    : m_clipper(Own<Clipper>::Share(clipper)), m_width(width), m_height(height) {
    m_still.setSingleShot(true);
    m_still.setInterval(kStillMs);
    // Each start() begins the wait again, so LetGo runs only after a full second without one:
    // starts at 0, 600 and 1200 ms let go at 2200. The timer is a member, so the connection ends
    // with the device and the captured this stays valid.
    QObject::connect(&m_still, &QTimer::timeout, [this] { LetGo(); });
    Hold();
}

// Does nothing while the buffers exist, and makes them anew after LetGo. New pixels hold neither
// background nor drawing, so the records of earlier clears and renders are reset with them.
void Device::Hold() {
    if (!m_colour.isNull())
        return;
    m_colour = QImage(m_width, m_height, QImage::Format_RGB32);
    m_colour.fill(0xff000000u);
    m_depth.assign(static_cast<size_t>(m_width) * m_height, 1.0f);
    // Nothing is cleared in the new buffers: the next clear lays the whole view.
    cleared = {};
    drawn = {0, 0, 0, 0};
}

void Device::LetGo() {
    m_colour = QImage();
    // clear() would keep the capacity; swapping with an empty vector gives the memory up.
    std::vector<float>().swap(m_depth);
    // Buffers made again after a first letting go come from the allocator's heap rather than a
    // mapping of their own: hand their pages back to the system too.
    malloc_trim(0);
}

DWORD Device::GetWidth() {
    Enter(Call("GetWidth"));
    return static_cast<DWORD>(m_width);
}

DWORD Device::GetHeight() {
    Enter(Call("GetHeight"));
    return static_cast<DWORD>(m_height);
}

HRESULT Device::SetQuality(D3DRMRENDERQUALITY quality) {
    if (HRESULT hr = Enter(Call("SetQuality")))
        return hr;
    if (!IsValidQuality(quality))
        return D3DRMERR_BADVALUE;
    m_quality = quality;
    return D3DRM_OK;
}

D3DRMRENDERQUALITY Device::GetQuality() {
    Enter(Call("GetQuality"));
    return m_quality;
}

HRESULT Device::SetShades(DWORD shades) {
    if (HRESULT hr = Enter(Call("SetShades")))
        return hr;
    if (shades < 2 || shades > 256)
        return D3DRMERR_BADVALUE;
    m_shades = shades;
    return D3DRM_OK;
}

DWORD Device::GetShades() {
    Enter(Call("GetShades"));
    return m_shades;
}

HRESULT Device::Update() {
    if (HRESULT hr = Enter(Call("Update")))
        return hr;
    HWND hwnd = m_clipper->Window();
    if (!hwnd)
        return D3DRM_OK; // off-screen device: the picture stays in the colour buffer
    QImage* surface = ui::WindowSurface(hwnd);
    if (!surface || surface->isNull())
        return D3DRMERR_BADDEVICE;
    // Let go since the last update: the window still shows what they held.
    if (m_colour.isNull())
        return D3DRM_OK;
    // The window now holds the picture: the buffers are needed again only by the next clear.
    m_still.start();
    const QSize units = surface->deviceIndependentSize().toSize();
    int w = std::min(units.width(), m_width);
    int h = std::min(units.height(), m_height);
    auto f = surface->format();
    if (surface->devicePixelRatio() != 1.0) {
        // A window at another scale: the view's pixels are laid over its units as they are.
        QPainter p(surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(0, 0, w, h), m_colour, QRect(0, 0, w, h));
    } else if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
               f == QImage::Format_ARGB32_Premultiplied) {
        // Opaque 32-bit pixels are laid out alike in all three formats. Only what the window's
        // paint shows is copied: the rest of the surface holds the picture already.
        const QRect shown = ui::WindowPaintBounds(hwnd) & QRect(0, 0, w, h);
        // QRect::bottom() is the last row inside, hence <=; an empty intersection has its bottom
        // above its top, and nothing is copied.
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            std::memcpy(reinterpret_cast<uint32_t*>(surface->scanLine(y)) + shown.left(),
                        reinterpret_cast<const uint32_t*>(m_colour.constScanLine(y)) + shown.left(),
                        static_cast<size_t>(shown.width()) * 4);
    } else {
        QPainter p(surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_colour, 0, 0, w, h);
    }
    return D3DRM_OK;
}

// --- Shading ---

namespace {

struct Lights {
    glm::vec3 ambient{0.0f};
    struct Directional {
        glm::vec3 towards; // from the surface towards the light
        glm::vec3 colour;
    };
    std::vector<Directional> directional;

    // The normal must be of unit length, in world coordinates like the lights. A surface facing
    // away gets nothing from a directional light. Per channel, material 0.8 under ambient 0.2 and
    // one full light at a cosine of 0.5 gives 0.8 * 0.7 = 0.56; results above 1 are capped.
    glm::vec3 Shade(const glm::vec3& material, const glm::vec3& normal) const {
        glm::vec3 c = ambient;
        for (const auto& d : directional)
            c += d.colour * std::max(0.0f, glm::dot(normal, d.towards));
        return glm::min(material * c, glm::vec3(1.0f));
    }
};

// Collects from the frame and everything below it into one set, so a light reaches all that is
// rendered, not just the frame that carries it.
void GatherLights(const Frame* frame, Lights& out) {
    if (!frame->Lights().empty()) {
        Placement world = frame->World();
        // A light shines along its frame's z axis, which is column 2 of the rotation; Shade needs
        // the opposite direction, hence the minus below.
        glm::vec3 along = glm::vec3(glm::normalize(world.r[2]));
        for (const auto& l : frame->Lights()) {
            if (l->Type() == D3DRMLIGHT_AMBIENT)
                out.ambient += l->Colour();
            else
                out.directional.push_back({-along, l->Colour()});
        }
    }
    for (const auto& c : frame->Children())
        GatherLights(c.get(), out);
}

// Quality of a visual on this device: each of shade, light and fill at the lower of the two.
D3DRMRENDERQUALITY Combine(D3DRMRENDERQUALITY device, D3DRMRENDERQUALITY visual) {
    return std::min(device & D3DRMSHADE_MASK, visual & D3DRMSHADE_MASK) |
           std::min(device & D3DRMLIGHT_MASK, visual & D3DRMLIGHT_MASK) |
           std::min(device & D3DRMFILL_MASK, visual & D3DRMFILL_MASK);
}

} // namespace

// --- Viewport ---

struct Viewport::Projection {
    Placement toCamera;
    // cx and cy are the view's centre in device pixels, scale is the pixels covered by one unit at
    // distance 1, and depthScale stretches depth to reach 1 at the back distance.
    double cx, cy, scale, front, back, depthScale;

    // Camera coordinates (x right, y up, z along the view) to pixel and depth.
    ScreenVertex Screen(const glm::dvec3& c) const {
        // Dividing by z makes this usable only in front of the camera, which Draw ensures by
        // clipping first. With front 1 and back 5, depthScale is 1.25: z = 1 gives depth 0, z = 2
        // gives 0.625 and z = 5 gives 1.
        return {cx + c.x * scale / c.z, cy - c.y * scale / c.z, depthScale * (1.0 - front / c.z)};
    }

    // Every fragment of a visual in the clip rectangle: plot(x, y, depth, face, wa, wb, wc, colours).
    // Faces are one-sided: one seen from behind is neither drawn nor picked.
    template <class Plot>
    void Draw(const Placement& frameWorld, const Geometry& geo, const PixelRect& clip, Plot&& plot) const {
        const Placement toCam = toCamera.Then(frameWorld);
        std::vector<glm::dvec3> cam(geo.positions.size());
        for (size_t i = 0; i < cam.size(); ++i)
            cam[i] = toCam.Apply(glm::dvec3(geo.positions[i]));
        for (size_t f = 0; f < geo.faces.size(); ++f) {
            const auto& face = geo.faces[f];
            // Clip against the front plane; the weights carry each corner back to the face's
            // own three vertices.
            struct Corner {
                glm::dvec3 p;
                glm::dvec3 w;
            };
            Corner in[3] = {
                {cam[face.v[0]], {1, 0, 0}}, {cam[face.v[1]], {0, 1, 0}}, {cam[face.v[2]], {0, 0, 1}}};
            // Cutting a triangle with one plane leaves at most four corners; n ends as 0, 3 or 4.
            Corner poly[4];
            int n = 0;
            for (int i = 0; i < 3; ++i) {
                const Corner& p = in[i];
                const Corner& q = in[(i + 1) % 3];
                bool pin = p.p.z >= front, qin = q.p.z >= front;
                if (pin)
                    poly[n++] = p;
                if (pin != qin) {
                    // The ends lie on opposite sides, so the divisor is not zero. With front 1, p
                    // at z = 3 and q at z = 0, t is 2/3, and the new corner weighs p by 1/3 and q
                    // by 2/3.
                    double t = (front - p.p.z) / (q.p.z - p.p.z);
                    poly[n++] = {p.p + t * (q.p - p.p), p.w + t * (q.w - p.w)};
                }
            }
            for (int k = 1; k + 1 < n; ++k) {
                const Corner* c[3] = {&poly[0], &poly[k], &poly[k + 1]};
                ScreenVertex s[3] = {Screen(c[0]->p), Screen(c[1]->p), Screen(c[2]->p)};
                // Clockwise on the screen (y down) is the front.
                if ((s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x) < 0)
                    continue;
                Rasterize(s[0], s[1], s[2], clip,
                          [&](int x, int y, double depth, double wa, double wb, double wc) {
                              // wa, wb and wc refer to the corners of the cut triangle; blending
                              // the corners' own weights turns them into weights of the face's
                              // three vertices.
                              glm::dvec3 w = wa * c[0]->w + wb * c[1]->w + wc * c[2]->w;
                              plot(x, y, depth, f, w);
                          });
            }
        }
    }
};

Viewport::Viewport(Device* device, Frame* camera, int x, int y, int width, int height)
    : m_device(Own<Device>::Share(device)), m_camera(Own<Frame>::Share(camera)), m_x(x), m_y(y),
      m_width(width), m_height(height) {}

// Built anew for each use, so camera moves and new settings count at once. With a 200 by 100 view,
// front 1 and field 0.5, scale is 50 * 1 / 0.5 = 100, and a point 0.5 up at distance 1 lands 50
// pixels above the centre, on the view's top edge.
Viewport::Projection Viewport::Project() const {
    Projection p;
    p.toCamera = m_camera->World().Inverse();
    p.cx = m_x + m_width / 2.0;
    p.cy = m_y + m_height / 2.0;
    // The field is the half-height seen at the front distance.
    p.scale = std::min(m_width, m_height) / 2.0 * m_front / m_field;
    p.front = m_front;
    p.back = m_back;
    // SetFront and SetBack keep front below back, so the divisor stays above zero.
    p.depthScale = m_back / (m_back - m_front);
    return p;
}

HRESULT Viewport::SetBack(D3DVALUE back) {
    if (HRESULT hr = Enter(Call("SetBack")))
        return hr;
    // Written as a negation so that NaN is refused too.
    if (!(back > m_front))
        return D3DRMERR_BADVALUE;
    m_back = back;
    return D3DRM_OK;
}

D3DVALUE Viewport::GetBack() {
    Enter(Call("GetBack"));
    return static_cast<D3DVALUE>(m_back);
}

HRESULT Viewport::SetFront(D3DVALUE front) {
    if (HRESULT hr = Enter(Call("SetFront")))
        return hr;
    // Checked against the back distance held now, so the order of calls matters: to go from 1..10
    // to 20..100, SetBack must come first, since 20 is not below 10.
    if (!(front > 0 && front < m_back))
        return D3DRMERR_BADVALUE;
    m_front = front;
    return D3DRM_OK;
}

D3DVALUE Viewport::GetFront() {
    Enter(Call("GetFront"));
    return static_cast<D3DVALUE>(m_front);
}

HRESULT Viewport::SetField(D3DVALUE field) {
    if (HRESULT hr = Enter(Call("SetField")))
        return hr;
    if (!(field > 0 && std::isfinite(field)))
        return D3DRMERR_BADVALUE;
    m_field = field;
    return D3DRM_OK;
}

D3DVALUE Viewport::GetField() {
    Enter(Call("GetField"));
    return static_cast<D3DVALUE>(m_field);
}

// Lays the background and the far depth over the view. When this viewport with this background was
// also the last to clear the device, only the area recorded in drawn is laid again; otherwise the
// whole view is.
HRESULT Viewport::Clear() {
    if (HRESULT hr = Enter(Call("Clear")))
        return hr;
    QImage& colour = m_device->Colour();
    std::vector<float>& depth = m_device->Depth();
    const int stride = colour.width();
    const Texture* bg = m_camera->Root()->Background();
    // The scaled copy is kept between clears and remade only when there is none yet or the
    // texture's serial differs, as smooth scaling costs far more than copying rows.
    if (bg && (m_stretched.isNull() || m_stretchedSerial != bg->Serial())) {
        m_stretched = bg->Image()
                          .scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
        m_stretchedSerial = bg->Serial();
    }
    const PixelRect view{m_x, m_y, m_x + m_width, m_y + m_height};
    const Device::ClearState wanted{this, bg ? bg->Serial() : 0};
    PixelRect& drawn = m_device->drawn;
    const bool held =
        m_device->cleared.viewport == wanted.viewport && m_device->cleared.background == wanted.background;
    PixelRect redo = view;
    if (held) {
        // With a view of columns 0 to 100 and drawing in 20 to 40, ends exclusive, only columns 20
        // to 39 are redone. An empty drawn, all zeros, gives an empty redo and the loop does not
        // run.
        redo = {std::max(view.x0, drawn.x0), std::max(view.y0, drawn.y0), std::min(view.x1, drawn.x1),
                std::min(view.y1, drawn.y1)};
    }
    for (int y = redo.y0; y < redo.y1 && redo.x0 < redo.x1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(colour.scanLine(y)) + redo.x0;
        const size_t n = static_cast<size_t>(redo.x1 - redo.x0);
        if (bg)
            std::memcpy(
                row, reinterpret_cast<const uint32_t*>(m_stretched.constScanLine(y - m_y)) + (redo.x0 - m_x),
                n * 4);
        else
            std::fill(row, row + n, 0xff000000u);
        float* d = depth.data() + static_cast<size_t>(y) * stride + redo.x0;
        std::fill(d, d + n, 1.0f);
    }
    m_device->cleared = wanted;
    // The record is dropped only if this view covers it whole. When it reaches outside, those
    // outer pixels were not cleared and their record must stay.
    if (drawn.x0 >= drawn.x1 ||
        (drawn.x0 >= view.x0 && drawn.y0 >= view.y0 && drawn.x1 <= view.x1 && drawn.y1 <= view.y1))
        drawn = {0, 0, 0, 0};
    return D3DRM_OK;
}

// Draws over whatever colour and depth the device holds: Clear must come first for a new picture,
// while renders without a clear between them hide each other by depth.
HRESULT Viewport::Render(IDirect3DRMFrame* frame) {
    if (HRESULT hr = Enter(Call("Render")))
        return hr;
    auto* root = dynamic_cast<Frame*>(frame);
    if (!root)
        return D3DRMERR_BADOBJECT;
    const Projection proj = Project();
    Lights lights;
    // All lights are gathered before anything is drawn, since one further down the tree also
    // lights visuals that come earlier. Lights outside the given frame's subtree do not count.
    GatherLights(root, lights);
    QImage& image = m_device->Colour();
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
    float* depth = m_device->Depth().data();
    // Rows of 32-bit pixels have no padding here, so one index, y * stride + x, serves both pixels
    // and depth.
    const int stride = image.width();
    const DWORD shades = m_device->Shades();
    const PixelRect clip{m_x, m_y, m_x + m_width, m_y + m_height};
    // Where this render draws, so the next clear lays the background again only there.
    PixelRect touched{clip.x1, clip.y1, clip.x0, clip.y0};

    auto drawFrame = [&](auto& self, const Frame* f) -> void {
        if (!f->Visuals().empty()) {
            const Placement world = f->World();
            // Normals turn with the frame but do not move, so only the rotation is used.
            const glm::mat3 toWorld(world.r);
            for (const auto& carried : f->Visuals()) {
                const Geometry& geo = carried.data->Geo();
                const DWORD q = Combine(m_device->Quality(), carried.data->Quality());
                const bool lit = (q & D3DRMLIGHT_MASK) == D3DRMLIGHT_ON;
                const bool smooth = lit && (q & D3DRMSHADE_MASK) == D3DRMSHADE_GOURAUD;
                // Colours per face (flat) or per face corner (Gouraud), worked out once per face.
                std::vector<uint32_t> flat(geo.faces.size());
                std::vector<glm::vec3> corner(smooth ? geo.faces.size() * 3 : 0);
                for (size_t i = 0; i < geo.faces.size(); ++i) {
                    const auto& face = geo.faces[i];
                    if (smooth) {
                        for (int k = 0; k < 3; ++k)
                            corner[i * 3 + k] = lights.Shade(face.colour, toWorld * geo.normals[face.v[k]]);
                    } else {
                        flat[i] = Pack(lit ? lights.Shade(face.colour, toWorld * face.normal) : face.colour,
                                       shades);
                    }
                }
                proj.Draw(world, geo, clip, [&](int x, int y, double z, size_t face, const glm::dvec3& w) {
                    size_t at = static_cast<size_t>(y) * stride + x;
                    float fz = static_cast<float>(z);
                    // A tie keeps what was drawn first, and NaN fails the test. After a clear the
                    // depth is 1.0, so a fragment exactly at the back distance is not drawn.
                    if (!(fz >= 0.0f && fz < depth[at]))
                        return;
                    depth[at] = fz;
                    // The rectangle starts inside out, so the first pixel sets it: (5, 7) makes it
                    // 5, 7, 6, 8, with the far ends exclusive.
                    touched = {std::min(touched.x0, x), std::min(touched.y0, y), std::max(touched.x1, x + 1),
                               std::max(touched.y1, y + 1)};
                    if (smooth) {
                        const glm::vec3* c = &corner[face * 3];
                        pixels[at] = Pack(float(w.x) * c[0] + float(w.y) * c[1] + float(w.z) * c[2], shades);
                    } else {
                        pixels[at] = flat[face];
                    }
                });
            }
        }
        for (const auto& c : f->Children())
            self(self, c.get());
    };
    drawFrame(drawFrame, root);
    // Still inside out if no pixel passed, and then drawn stays as it was. Otherwise the two are
    // joined, as several renders may follow one clear.
    if (touched.x0 < touched.x1) {
        PixelRect& drawn = m_device->drawn;
        drawn = drawn.x0 < drawn.x1
                    ? PixelRect{std::min(drawn.x0, touched.x0), std::min(drawn.y0, touched.y0),
                                std::max(drawn.x1, touched.x1), std::max(drawn.y1, touched.y1)}
                    : touched;
    }
    return D3DRM_OK;
}

// Runs the whole scene from the camera's root through Draw for a single pixel, with a plot that
// only notes depth and face. The device's buffers are not consulted, so visuals hidden behind
// others are reported as well, each with its nearest face. A point outside the view gives an empty
// array and D3DRM_OK.
HRESULT Viewport::Pick(LONG x, LONG y, IDirect3DRMPickedArray** picked) {
    if (picked)
        *picked = nullptr;
    if (HRESULT hr = Enter(Call("Pick")))
        return hr;
    if (!picked)
        return D3DRMERR_BADVALUE;
    std::vector<PickedArray::Hit> hits;
    if (x >= m_x && x < m_x + m_width && y >= m_y && y < m_y + m_height) {
        const Projection proj = Project();
        const PixelRect clip{x, y, x + 1, y + 1};
        // Holds the frames from the root to the one being visited; every visit pops what it
        // pushed, so a hit's FrameArray gets the exact path to its visual.
        std::vector<Own<Frame>> path;
        auto visit = [&](auto& self, Frame* f) -> void {
            path.push_back(Own<Frame>::Share(f));
            if (!f->Visuals().empty()) {
                const Placement world = f->World();
                for (const auto& carried : f->Visuals()) {
                    // 2.0 lies beyond the valid depths 0 to 1 and stands for no hit.
                    double nearest = 2.0;
                    size_t nearestFace = 0;
                    proj.Draw(world, carried.data->Geo(), clip,
                              [&](int, int, double z, size_t face, const glm::dvec3&) {
                                  if (z >= 0.0 && z <= 1.0 && z < nearest) {
                                      nearest = z;
                                      nearestFace = face;
                                  }
                              });
                    if (nearest <= 1.0) {
                        D3DRMPICKDESC desc;
                        desc.ulFaceIdx = static_cast<ULONG>(nearestFace);
                        desc.vPosition = {static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(nearest)};
                        hits.push_back({Own<Counted>::Share(carried.data->AsCounted()),
                                        carried.data->AsVisual(),
                                        Own<FrameArray>::Adopt(new FrameArray(path)), desc});
                    }
                }
            }
            for (const auto& c : f->Children())
                self(self, c.get());
            path.pop_back();
        };
        visit(visit, m_camera->Root());
        std::stable_sort(hits.begin(), hits.end(), [](const PickedArray::Hit& a, const PickedArray::Hit& b) {
            return a.desc.vPosition.z < b.desc.vPosition.z;
        });
    }
    *picked = new PickedArray(std::move(hits));
    return D3DRM_OK;
}

// Gives the same mapping as Projection::Screen but leaves the division by w to the caller, so a
// point level with the camera causes no division by zero here. w is the distance along the view.
HRESULT Viewport::Transform(D3DRMVECTOR4D* out, D3DVECTOR* in) {
    if (HRESULT hr = Enter(Call("Transform")))
        return hr;
    if (!out || !in)
        return D3DRMERR_BADVALUE;
    const Projection p = Project();
    glm::dvec3 c = p.toCamera.Apply({in->x, in->y, in->z});
    double w = c.z;
    out->x = static_cast<float>(p.cx * w + c.x * p.scale);
    out->y = static_cast<float>(p.cy * w - c.y * p.scale);
    out->z = static_cast<float>(p.depthScale * (w - p.front));
    out->w = static_cast<float>(w);
    return D3DRM_OK;
}

HRESULT Viewport::InverseTransform(D3DVECTOR* out, D3DRMVECTOR4D* in) {
    if (HRESULT hr = Enter(Call("InverseTransform")))
        return hr;
    if (!out || !in || in->w == 0)
        return D3DRMERR_BADVALUE;
    const Projection p = Project();
    double px = double(in->x) / in->w, py = double(in->y) / in->w, depth = double(in->z) / in->w;
    // The distance comes from the depth, so a depth step moves the point along its line of sight.
    double denom = 1.0 - depth / p.depthScale;
    // Depth nears depthScale as distance grows without end, so a depth at or past it matches no
    // point in front of the camera.
    if (!(denom > 0))
        return D3DRMERR_BADVALUE;
    // Solves Screen's depth for z: with front 1 and back 5, a depth of 0.625 over 1.25 leaves 0.5,
    // so d is 2.
    double d = p.front / denom;
    glm::dvec3 c((px - p.cx) * d / p.scale, -(py - p.cy) * d / p.scale, d);
    glm::dvec3 world = p.toCamera.Inverse().Apply(c);
    *out = {static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z)};
    return D3DRM_OK;
}

} // namespace rm
