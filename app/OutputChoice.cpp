/*
 * Keeps three sound choices in the preferences between runs: the output mode, gliding and the head
 * data file. Each has a load and a save function over its own key; a missing key loads as the
 * default, and saves are synced at once.
 */
#include "app/OutputChoice.h"
#include "app/Preferences.h"

namespace {
constexpr const char* kKey = "sound/output";
constexpr const char* kGlideKey = "sound/glide";
constexpr const char* kHeadDataKey = "sound/hrtf";
} // namespace

// These names are what is stored, so renaming one makes a choice saved earlier load as Configured.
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

// Tries OutputChoiceName on each listed mode, so the spelling lives in one place; a new mode has
// to join this list to be found.
std::optional<sound::OutputMode> OutputChoiceNamed(const QString& name) {
    for (sound::OutputMode mode :
         {sound::OutputMode::Configured, sound::OutputMode::Headphones, sound::OutputMode::Speakers})
        if (name == OutputChoiceName(mode))
            return mode;
    return std::nullopt;
}

// An unknown or missing value is the default: OpenAL Soft's own settings decide.
sound::OutputMode LoadOutputChoice() {
    return OutputChoiceNamed(Preferences().value(kKey).toString()).value_or(sound::OutputMode::Configured);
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

// An empty name removes the key, and LoadHeadDataChoice then returns an empty string.
void SaveHeadDataChoice(const QString& sofaFile) {
    QSettings settings = Preferences();
    if (sofaFile.isEmpty())
        settings.remove(kHeadDataKey);
    else
        settings.setValue(kHeadDataKey, sofaFile);
    settings.sync();
}
