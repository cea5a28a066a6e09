#pragma once
// The source position in its three spaces: sound units (whole numbers the listener hears), the
// arguments of SetSourcePosition (sound units along the scene's axes) and scene units (the marker
// frame). Plain arithmetic with no platform, so every rounding step can be checked to the bit.
//
// The scene's x axis carries the sound Y, its y axis the sound X with the opposite sign, its z
// axis the sound Z. Products and sums are formed in double precision; what is held as a float is
// rounded to single precision exactly where the dialog holds it.

// Sound units: the stored position, the read-outs, the switches and the 3-D sound.
struct SoundPosition {
    int x = 0;
    int y = 0;
    int z = 0;
    friend bool operator==(const SoundPosition&, const SoundPosition&) = default;
};

// The arguments of SetSourcePosition: u along the scene's x, v along its y, w along its z.
struct SourceArgs {
    float u = 0;
    float v = 0;
    float w = 0;
    friend bool operator==(const SourceArgs&, const SourceArgs&) = default;
};

// A point in scene units (the marker frame relative to the scene frame).
struct ScenePoint {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const ScenePoint&, const ScenePoint&) = default;
};

// A projected point: x/w, y/w the view pixel, z/w the depth within the depth range.
struct ProjectedPoint {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};

// Truncation toward zero; values beyond the integer range saturate and NaN gives 0, so no
// argument can make the conversion undefined.
int TruncToInt(double t);

// The pad cell of a coordinate: trunc(3.0 + t * 0.1f), with the single-precision 0.1.
int PadCell(double t);

// The four cells SetSourcePosition sends, from the unrounded arguments.
struct PadCells {
    int cX = 0;  // PadCell(-v)
    int cY = 0;  // PadCell(u)
    int cYr = 0; // PadCell(-u)
    int cZ = 0;  // PadCell(w)
};
PadCells PadCellsOf(const SourceArgs& a);

// X = trunc(-v), Y = trunc(u), Z = trunc(w).
SoundPosition ArgsToSound(const SourceArgs& a);
// What a caller passes to apply a sound position: (Y, -X, Z).
SourceArgs SoundToArgs(const SoundPosition& p);

// The marker position for the arguments, each axis rounded to a float.
ScenePoint ArgsToScene(const SourceArgs& a);
// The arguments for a marker position, each axis rounded to a float (the read back).
SourceArgs SceneToArgs(const ScenePoint& p);
// The single axes of the read back (what a drag or a handler keeps).
float SceneXToU(float x);
float SceneYToV(float y);
float SceneZToW(float z);

// Where the marker is created, the scene position of the sound position (60, 60, 60).
ScenePoint MarkerStartPoint();

// The room a drag keeps the marker in. A left drag keeps the depth and lets x reach 1.42001 (so
// Y reaches 60); a right drag stops x at 1.42 and limits z to [-1, 1].
enum class DragKind { Left, Right };
ScenePoint LimitDrag(ScenePoint r, DragKind kind);

// A left-drag step on the projected point: the pixel moves by (dx, dy), the depth stays.
ProjectedPoint MovePixel(ProjectedPoint s, int dx, int dy);
// A right-drag step: the depth moves by 0.001 of the depth range per pixel of dy, the pixel stays.
ProjectedPoint MoveDepth(ProjectedPoint s, int dy);
