#pragma once
// What the program checks before it makes its window: the file it was handed and whether there
// is a display to show the window on.

#include <QString>

enum class FileKind { Wave, Path, Other };
// By the name's extension (any case): .wav opens as a sound, .a3d loads as a path.
FileKind FileKindOf(const QString& path);
// Empty when `path` names a readable .wav or .a3d file; otherwise a sentence that says why not.
QString FileArgumentProblem(const QString& path);
// Whether the Qt platform that would be used can reach a display (X or Wayland); platforms
// without one (offscreen, minimal) count as available.
bool GraphicalDisplayAvailable();
