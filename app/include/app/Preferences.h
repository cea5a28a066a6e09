#pragma once
// The user's preferences: one INI file, $XDG_CONFIG_HOME/quorvel/quorvel.ini, for every choice
// the program keeps from one start to the next.

#include <QSettings>

inline QSettings Preferences() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "quorvel", "quorvel");
}
