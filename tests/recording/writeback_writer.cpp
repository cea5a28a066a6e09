// Writes a path back from the real list editor over and over, as fast as it can: "+" at the top
// and "-" at the top in turn, each followed by a write-back, telling its parent each one that
// has finished, until it is killed.
//
// usage: writeback_writer <work file>    (the file holds the first path already)

#include "app/QuorvelDlg.h"
#include "EventListDlg.h"
#include "recording/WorkFile.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::SetCurrentResourceModule(QuorvelResources());
    ui::ScriptedPrompts prompts;
    ui::SetPromptService(&prompts);
    CEventListDlg dlg(argv[1]);
    if (!dlg.Create() || dlg.m_listEntries.GetCount() == 0)
        return 1;
    for (int round = 0;; ++round) {
        if (round % 2 == 0)
            dlg.m_listEntries.InsertString(0, FormatSample(5, -7, 60));
        else
            dlg.m_listEntries.DeleteString(0);
        dlg.OnWriteBack();
        if (!prompts.messages.empty())
            return 1;
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
