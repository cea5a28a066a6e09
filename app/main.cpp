// The program: the command line, one copy per state folder, one modal dialog, then the end.

#include "app/BundledControls.h"
#include "app/OneCopy.h"
#include "app/QuorvelApp.h"
#include "app/QuorvelDlg.h"
#include "RenderCommand.h"
#include "StartUp.h"
#include "app/Translation.h"
#include "CommandLine.h"
#include "ui/resource.h"
#include "win/files.h"
#include "sound/earlydevice.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <malloc.h>
#include <optional>

namespace {
CQuorvelApp theApp;

void PrintLine(std::FILE* to, const QString& text) {
    std::fputs(qPrintable(text), to);
    if (!text.endsWith(u'\n'))
        std::fputc('\n', to);
}
} // namespace

int main(int argc, char** argv) {
    // The threads of the start read and hand over (fonts, pictures) and then end: one heap for
    // all of them, instead of an arena of its own for each that stays when its thread is gone.
    mallopt(M_ARENA_MAX, 1);
    // The command line is read before anything needs a display, so --help and --version and
    // every error in it answer on a terminal without one, in the user's language.
    std::optional<QCoreApplication> core(std::in_place, argc, argv);
    InstallTranslator(QCoreApplication::applicationDirPath().toStdString());
    const CommandLineResult command = ParseCommandLine(QCoreApplication::arguments());
    switch (command.action) {
    case CommandLineAction::Print:
        std::fputs(qPrintable(command.text), stdout);
        return 0;
    case CommandLineAction::Error:
        std::fputs(qPrintable(command.text), stderr);
        return 2;
    case CommandLineAction::Run:
        break;
    }
    // A bounce mixes into a file: no window, no display, no sound card.
    if (!command.options.render.isEmpty())
        return RunRender(command.options);
    QString file = command.options.file;
    if (!file.isEmpty()) {
        if (const QString problem = FileArgumentProblem(file); !problem.isEmpty()) {
            PrintLine(stderr, QStringLiteral("quorvel: ") + problem);
            return 2;
        }
        file = QFileInfo(file).absoluteFilePath();
    }
    if (NeedsDisplay(command.options) && !GraphicalDisplayAvailable()) {
        PrintLine(stderr, QCoreApplication::translate(
                              "main", "quorvel: a graphical display is needed (none was found; is DISPLAY or "
                                      "WAYLAND_DISPLAY set?). quorvel --render works without one."));
        return 1;
    }

    const bool noSessionBus = SkipHopelessBusLaunch();
    // The sound device opens beside the display's connection; the dialog takes it. First, as it
    // may set the environment for the sound library before any other thread reads it.
    const sound::EarlyDevice earlySound;
    const FontConfigWarmUp fontConfig;
    core.reset();
    QApplication qapp(argc, argv);
    const FontWarmUp fonts(fontConfig);
    // Without a bus there is no connection to make ahead: failing to find one is quick.
    std::optional<SessionBusWarmUp> sessionBus;
    if (!noSessionBus)
        sessionBus.emplace();
    InstallTranslator(QCoreApplication::applicationDirPath().toStdString());
    OneCopy oneCopy(QString::fromStdString(win::GetWindowsDirectory()));
    switch (oneCopy.Claim(file)) {
    case OneCopy::Role::HandedOver:
        return 0;
    case OneCopy::Role::Failed:
        PrintLine(stderr, QStringLiteral("quorvel: ") + oneCopy.Error());
        return 1;
    case OneCopy::Role::First:
        break;
    }
    ui::SetCurrentResourceModule(QuorvelResources());
    RegisterBundledControls(QCoreApplication::applicationDirPath().toStdString());
    theApp.m_strFile = file.toStdString();
    theApp.m_pOneCopy = &oneCopy;
    theApp.m_strLink = command.options.link.toStdString();
    theApp.m_nLinkSource = command.options.linkSource;
    fontConfig.Wait();
    return theApp.Run(argc, argv);
}
