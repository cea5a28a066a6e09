#pragma once
// What the program checks before it makes its window: the file it was handed and whether there
// is a display to show the window on.

#include <QString>

#include <future>
#include <thread>

enum class FileKind { Wave, Path, Other };
// By the name's extension (any case): .wav opens as a sound, .a3d loads as a path.
FileKind FileKindOf(const QString& path);
// Empty when `path` names a readable .wav or .a3d file; otherwise a sentence that says why not.
QString FileArgumentProblem(const QString& path);
// Whether the Qt platform that would be used can reach a display (X or Wayland); platforms
// without one (offscreen, minimal) count as available.
bool GraphicalDisplayAvailable();

// Reads fontconfig's configuration (dozens of XML files) on a worker thread while the
// QApplication connects to the display, so the window's first font does not wait for it; joined
// when it goes. Made before the QApplication, once the program knows it will show a window.
// fontconfig must not be started twice at once (the configuration that loses the race is not
// wholly freed), so every other first user of fonts waits for this one: the main thread with
// Wait() before the window's first text, FontWarmUp by itself.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void Wait() const { m_read.wait(); }

private:
    friend class FontWarmUp;
    std::promise<void> m_done;
    std::shared_future<void> m_read = m_done.get_future().share();
    std::thread m_thread;
};

// Reads the font database (fontconfig's font list, Qt's families) on a worker thread while the
// window is made, once fontconfig's configuration is read, so the first text drawn does not wait
// for it; joined when it goes. Made after the QApplication, and gone before it.
class FontWarmUp {
public:
    explicit FontWarmUp(const FontConfigWarmUp& configuration);
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_thread;
};

// Where no session bus can be found (no address is set, none listens in the runtime folder), D-Bus's
// last resort is to fork this process and run dbus-launch, from its own folder or the PATH. Where
// no such program is installed that fork can only fail, and at the start it is dear: the kernel
// copies the process's page tables and marks every page it has to be copied, so the window's
// thread faults again on each page it writes afterwards. This gives D-Bus, there alone, an
// address that fails at once, as the launch would have, and says so. Call before any thread
// starts: it may set the environment.
bool SkipHopelessBusLaunch();

// Connects to the session bus on a worker thread while the window is made: the accessibility
// bridge asks for that connection when the first control is named, and would otherwise wait on
// the main thread for it (for a bus started on demand, several milliseconds). Joined when it
// goes; made after the QApplication, and gone before it.
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

private:
    std::thread m_thread;
};
