// The program: one modal dialog, then the end.

#include "app/BundledControls.h"
#include "app/QuorvelApp.h"
#include "app/QuorvelDlg.h"
#include "ui/resource.h"

#include <QApplication>

namespace {
CQuorvelApp theApp;
}

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    ui::SetCurrentResourceModule(QuorvelResources());
    RegisterBundledControls(QCoreApplication::applicationDirPath().toStdString());
    return theApp.Run(argc, argv);
}
