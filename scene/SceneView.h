#pragma once
// What the scene files of the dialog share: the view's place in the client area and the release
// of the scene's references.

#include "ole/control.h"

// The three-dimensional view fills the client area from (0, 0) to (300, 300).
constexpr int VIEW_WIDTH = 300;
constexpr int VIEW_HEIGHT = 300;
inline RECT ViewRect() {
    return {0, 0, VIEW_WIDTH, VIEW_HEIGHT};
}

struct IDirect3DRMViewport;
struct IDirect3DRMFrame;
// The part of the view that shows the marker where it now is, with its shadow, drop line and
// glow ring: a move repaints this before and after it, not the whole view. The whole view when
// the marker is not in the picture.
RECT MarkerPictureRect(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene);

// Where the marker's glow ring lies in the view: its centre and radius in pixels. False when the
// marker is not in the picture.
bool MarkerRing(IDirect3DRMViewport* viewport, IDirect3DRMFrame* marker, IDirect3DRMFrame* scene, double* x,
                double* y, double* r);

// Starts reading the panel picture for a screen of `scale` on a worker thread, so the first paint
// finds it read; the first paint reads it itself when this was not called or the scale changed.
void PreparePanelPicture(double scale);

// The panel picture is copied over this much of the client area on every paint.
constexpr int PANEL_COPY_WIDTH = 500;
constexpr int PANEL_COPY_HEIGHT = 400;

// Gives back a reference the dialog holds and forgets it.
template <class T> void ReleaseRef(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}
