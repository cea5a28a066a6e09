#pragma once
// The program's one command line. Each feature adds its option in three places: a field in
// CommandLineOptions, a QCommandLineOption in CommandLine.cpp's AddOptions, and its reading in
// ReadOptions. Parsing needs only a QCoreApplication, so --help and --version work without a
// display.

#include "render/Bounce.h"
#include "stage/Space.h"

#include <QString>
#include <QStringList>

struct CommandLineOptions {
    QString file; // FILE: a .wav to open or an .a3d to load; empty when none was given
    // --render PATH.a3d --output OUT.wav ...: bounce the path to a WAV file without a window.
    QString render; // the path file; empty when there is no bounce
    QString output; // --output
    QString ear;    // "headphones", "speakers", or "" for the window menu's Output choice
    QString hrtf;   // --hrtf FILE.sofa (implies headphones); "" for the remembered data set
    int distance = static_cast<int>(DISTANCE_PRESETS[0]); // --distance: one of the presets
    int rate = render::BOUNCE_RATES[0];                   // --rate: one of the bounce's rates
    bool step = false;                                    // --step: PLAY's 50 ms steps instead of the glide
    bool floatSamples = false;                            // --float
    QString layout = QStringLiteral("stereo"); // --layout: stereo, quad, 5.1, 7.1, ambix1, ambix2, ambix3
    bool quiet = false;                        // --quiet: no progress on stderr
    double speed = 1.0;                        // --speed 0.5, 1 or 2
    // --link HOST:PORT (checked) and --link-source ID (0: a new source that plays the WAV).
    QString link;
    int linkSource = 0;
};

enum class CommandLineAction {
    Run,   // start the program with the options
    Print, // print `text` on stdout and exit 0 (--help, --version)
    Error, // print `text` on stderr and exit 2 (unknown option, bad value)
};

struct CommandLineResult {
    CommandLineAction action = CommandLineAction::Run;
    CommandLineOptions options;
    QString text;
};

// arguments as QCoreApplication::arguments() gives them (the program first).
CommandLineResult ParseCommandLine(const QStringList& arguments);
// Whether the options need a graphical display (a display-free command needs none).
bool NeedsDisplay(const CommandLineOptions& options);
// The usage text that --help prints.
QString CommandLineHelp();
