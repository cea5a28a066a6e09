#include "app/OutputChoice.h"
#include "app/Preferences.h"

namespace {
constexpr const char* kKey = "sound/output";
constexpr const char* kGlideKey = "sound/glide";
constexpr const char* kHeadDataKey = "sound/hrtf";
} // namespace

QString OutputChoiceName(sound::OutputMode mode) {
    switch (mode) {
    case sound::OutputMode::Headphones:
        return "headphones";
    case sound::OutputMode::Speakers:
        return "speakers";
    case sound::OutputMode::Configured:
        break;
    }
    return "configured";
}

// An unknown or missing value is the default: OpenAL Soft's own settings decide.
sound::OutputMode LoadOutputChoice() {
    const QString name = Preferences().value(kKey).toString();
    if (name == "headphones")
        return sound::OutputMode::Headphones;
    if (name == "speakers")
        return sound::OutputMode::Speakers;
    return sound::OutputMode::Configured;
}

void SaveOutputChoice(sound::OutputMode mode) {
    QSettings settings = Preferences();
    settings.setValue(kKey, OutputChoiceName(mode));
    settings.sync();
}

// Gliding is the default: only a remembered "false" keeps PLAY's 50 ms steps.
bool LoadGlideChoice() {
    return Preferences().value(kGlideKey, true).toBool();
}

void SaveGlideChoice(bool glide) {
    QSettings settings = Preferences();
    settings.setValue(kGlideKey, glide);
    settings.sync();
}

QString LoadHeadDataChoice() {
    return Preferences().value(kHeadDataKey).toString();
}

void SaveHeadDataChoice(const QString& sofaFile) {
    QSettings settings = Preferences();
    if (sofaFile.isEmpty())
        settings.remove(kHeadDataKey);
    else
        settings.setValue(kHeadDataKey, sofaFile);
    settings.sync();
}
