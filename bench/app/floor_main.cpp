// The floor the program's start is measured against: the least a program of its kind must do to
// show a window and play a positional sound. One Qt Widgets window of the main window's size that
// paints once, beside an OpenAL Soft device and context with one looping source playing. It is
// started and watched as the program is, so the difference between the two is the program's own.

#include <AL/al.h>
#include <AL/alc.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The colour the bench waits for: the whole client area, drawn by the first paint.
constexpr QRgb kFloorColour = 0x2B5F8E;

class FloorWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kFloorColour)); }
};

// One second of a mono tone, looping at a place beside the listener.
struct Sound {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0, source = 0;

    bool Start() {
        device = alcOpenDevice(nullptr);
        if (!device)
            return false;
        context = alcCreateContext(device, nullptr);
        if (!context || !alcMakeContextCurrent(context))
            return false;
        std::vector<ALshort> tone(44100);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = ALshort(8000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * sizeof(ALshort)), 44100);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSource3f(source, AL_POSITION, 1.0f, 0.0f, -1.0f);
        alSourcePlay(source);
        return alGetError() == AL_NO_ERROR;
    }
    ~Sound() {
        if (source)
            alDeleteSources(1, &source);
        if (buffer)
            alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Sound sound;
    if (!sound.Start()) {
        std::fputs("quorvel_floor: no sound device\n", stderr);
        return 1;
    }
    FloorWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel floor"));
    window.setFixedSize(497, 375);
    window.show();
    return app.exec();
}
