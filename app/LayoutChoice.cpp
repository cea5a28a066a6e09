#include "app/LayoutChoice.h"
#include "app/Preferences.h"

namespace {
constexpr const char* kKey = "sound/layout";
} // namespace

// An unknown or missing value is stereo, as the export was before it had a choice.
render::Layout LoadLayoutChoice() {
    return render::LayoutNamed(Preferences().value(kKey).toString().toStdString())
        .value_or(render::Layout::Stereo);
}

void SaveLayoutChoice(render::Layout layout) {
    QSettings settings = Preferences();
    settings.setValue(kKey, QString::fromLatin1(render::InfoOf(layout).name));
    settings.sync();
}
