#include "ProgramDataFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::string ProgramDataFile(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QString beside = exeDir.filePath(name);
    if (QFileInfo::exists(beside))
        return beside.toStdString();
    const QString installed = QDir::cleanPath(exeDir.filePath(QStringLiteral("../share/quorvel/") + name));
    if (QFileInfo::exists(installed))
        return installed.toStdString();
    return beside.toStdString();
}
