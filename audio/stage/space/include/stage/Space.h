#pragma once
// The stage's space in sound units, as plain numbers: where the listener stands, the room a
// position is kept in and how far the sound carries. Whatever places or moves the sound takes
// them from here, the controls and the renderer link too, without the sound layer.

// The listener stands this far behind the origin, facing +Z.
inline constexpr int LISTENER_Z = -5;

// The room: each axis of a position runs from ROOM_MIN to ROOM_MAX.
inline constexpr int ROOM_MIN = -60, ROOM_MAX = 60;

// The size menu's ranges: LARGE, MIDDLE and SMALL (the start), all from a minimum of 0.
inline constexpr float DISTANCE_LARGE = 50.0f, DISTANCE_MIDDLE = 40.0f, DISTANCE_SMALL = 30.0f;
// The same, smallest (the default) first, as a bounce is offered them.
inline constexpr float DISTANCE_PRESETS[] = {DISTANCE_SMALL, DISTANCE_MIDDLE, DISTANCE_LARGE};
