#pragma once
// The remembered Output choice ("As the sound system is configured", "Headphones (HRTF)",
// "Speakers"), kept with the user's preferences under $XDG_CONFIG_HOME/quorvel/.

#include "sound/output.h"

#include <QString>

#include <optional>

sound::OutputMode LoadOutputChoice();
void SaveOutputChoice(sound::OutputMode mode);
// "configured", "headphones", "speakers": the names in the settings file and on the command line.
QString OutputChoiceName(sound::OutputMode mode);
// The mode a name stands for; nullopt for any other text.
std::optional<sound::OutputMode> OutputChoiceNamed(const QString& name);
// "Glide between samples": the sound moves between a path's samples live and in the export, or
// keeps each sample for its 50 ms.
bool LoadGlideChoice();
void SaveGlideChoice(bool glide);
// The headphones data set (a .sofa file) the user chose, "" for OpenAL Soft's built-in data.
QString LoadHeadDataChoice();
void SaveHeadDataChoice(const QString& sofaFile);
