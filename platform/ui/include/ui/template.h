#pragma once
// Dialog templates are data (<prefix>/dialogs/<id>.json); this is the one loader for all of them.
//
// {"id": 102, "caption": "Quorvel", "font": {"face": "MS Sans Serif", "points": 8},
//  "size": [331, 231], "style": ["popup", "caption", "sysmenu", "modalframe", "visible"],
//  "items": [{"id": 1007, "kind": "control", "clsid": "{...}", "rect": [215, 42, 68, 42],
//             "style": ["visible", "tabstop"], "init": {...persisted properties...}}, ...]}
// Item kinds: control (hosted by class id), button, defbutton, radio, checkbox, groupbox,
// static, edit, listbox, combobox, icon ("text" is the icon's number). A list box or combo box may carry
// its initial entries as "strings": [...]. Item styles read: visible, disabled, group (starts a
// radio group), sort, dropdownlist (a combo box without edit), center/right, noprefix, simple.
// Init data for a control:
//  {"version": 65536, "extent": [w, h], "props": [{"name": "Font", "font": {...}}, ...]}
// with each property one of "i2", "i4", "color", "bool", "string", "font" {face, points, weight,
// charset, italic, underline, strike} or "bitmap" (a bitmap resource of the same module), which
// the loader turns into the persisted-property stream the control loads (version and extent
// under the control framework's own record names).

#include "ole/control.h"
#include "ui/resource.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

struct DialogItem {
    int id = -1;
    std::string kind;
    std::string text;
    RECT dlu{}; // left, top, right, bottom in dialog units
    std::vector<std::string> style;
    std::optional<CLSID> clsid;           // kind "control"
    std::vector<uint8_t> initStream;      // persisted properties; empty: none (InitNew)
    std::vector<std::string> initStrings; // combo box / list box entries (dialog init data)
    bool HasStyle(std::string_view s) const;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::string fontFace;
    int fontPoints = 8;
    SIZE dlu{};
    std::vector<std::string> style;
    std::vector<DialogItem> items;
    bool HasStyle(std::string_view s) const;
};

// Nullopt (with a reason) when the template is missing or malformed.
std::optional<DialogTemplate> LoadDialogTemplate(const ResourceModule& m, int id,
                                                 std::string* error = nullptr);

// Dialog base units for a font: "MS Sans Serif" 8 -> 6 x 13, "System" 10 -> 8 x 16.
SIZE DialogBaseUnits(const std::string& face, int points);
// Dialog units to pixels: x * base.cx / 4, y * base.cy / 8 (rounded as MapDialogRect does).
RECT MapDialogRect(const RECT& dlu, SIZE base);

} // namespace ui
