#pragma once
// Resources of a module (the program or a control library): dialog templates, strings,
// bitmaps, icons and dialog init data, compiled in with Qt's resource system under a prefix
// of the module's own (":/quorvel/", ":/zarnbutton/", ":/panelctl/").

#include "ole/com.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace ui {

struct ResourceModule {
    std::string prefix; // ":/quorvel"
};

// The module whose resources the calling code uses by default (AfxFindResourceHandle).
const ResourceModule& CurrentResourceModule();
void SetCurrentResourceModule(const ResourceModule& module);
// Makes `module` current for the lifetime of the guard (a control library's entry points).
class ModuleStateGuard {
public:
    explicit ModuleStateGuard(const ResourceModule& module);
    ~ModuleStateGuard();

private:
    ResourceModule m_saved;
};

// String table: <prefix>/strings.json {"101": "&About Quorvel..."}.
std::optional<std::string> LoadStringResource(const ResourceModule& m, unsigned id);
// A text of the module's resources (a caption, an item's text, a string) in the language of the
// installed translators: the context is the module's name ("quorvel" for ":/quorvel"); without
// a translation the text stays byte for byte as the resource holds it.
std::string TranslateResourceText(const ResourceModule& m, const std::string& text);
// Bitmaps by number or by name: <prefix>/bitmaps/<id>.bmp; the colour depth is kept.
QImage LoadBitmapResource(const ResourceModule& m, const std::string& idOrName);
// The same picture for a screen of `scale` device pixels per unit: <id>@2x.bmp above 100 % where
// the module has one (its device pixel ratio 2), else the plain picture.
QImage LoadBitmapResource(const ResourceModule& m, const std::string& idOrName, qreal scale);
// The bits per pixel a loaded bitmap was stored with (8 for a 256-colour strip, 24 true colour).
inline constexpr const char* kBitCountKey = "BitCount";
int BitmapBitCount(const QImage& image);
// Icons: <prefix>/icons/<id>.png (the large image) and <id>-16.png.
QImage LoadIconResource(const ResourceModule& m, unsigned id, int size = 32);

} // namespace ui
