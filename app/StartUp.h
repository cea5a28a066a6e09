#pragma once
// What the program checks before it makes its window: the file it was handed and whether there
// is a display to show the window on.

#include <QString>

#include <thread>

enum class FileKind { Wave, Path, Other };
// By the name's extension (any case): .wav opens as a sound, .a3d loads as a path.
FileKind FileKindOf(const QString& path);
// Empty when `path` names a readable .wav or .a3d file; otherwise a sentence that says why not.
QString FileArgumentProblem(const QString& path);
// Whether the Qt platform that would be used can reach a display (X or Wayland); platforms
// without one (offscreen, minimal) count as available.
bool GraphicalDisplayAvailable();

// Reads the font database (fontconfig's configuration and font list) on a worker thread while the
// window is made, so the first text drawn does not wait for it; joined when it goes. Made after
// the QApplication, and gone before it.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_thread;
};

// Reads fontconfig's configuration (dozens of XML files) on a worker thread while the
// QApplication connects to the display, so the window's first font does not wait for it; joined
// when it goes. Made before the QApplication, once the program knows it will show a window.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};
