#pragma once
// The program speaks the user's language where a translation is installed:
// share/quorvel/translations/quorvel_<language>.qm beside the program (installed) or in the build
// tree (bin/../share/...). English needs none: every text is its own English original.

#include <string>

// The folder the program's translations are looked up in.
std::string TranslationsDir(const std::string& programDir);
// Installs the translator of the first of the user's languages that has one (LANGUAGE, then the
// messages locale; a "C" or "POSIX" locale means the texts as they stand). Returns the language
// loaded, empty when none.
std::string InstallTranslator(const std::string& programDir);
