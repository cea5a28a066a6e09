#include "ui/template.h"

#include "ole/propexchange.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

bool HasIn(const std::vector<std::string>& styles, std::string_view s) {
    return std::find(styles.begin(), styles.end(), s) != styles.end();
}

std::vector<std::string> Strings(const QJsonValue& v) {
    std::vector<std::string> out;
    for (const QJsonValue& e : v.toArray())
        out.push_back(e.toString().toStdString());
    return out;
}

bool Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

bool ReadFont(const QJsonObject& o, FONTDESC& font) {
    if (!o.value("face").isString())
        return false;
    font.face = o.value("face").toString().toStdString();
    font.points = o.value("points").toDouble(8.25);
    font.weight = static_cast<int16_t>(o.value("weight").toInt(400));
    font.charset = static_cast<int16_t>(o.value("charset").toInt(0));
    font.italic = o.value("italic").toBool();
    font.underline = o.value("underline").toBool();
    font.strikethrough = o.value("strike").toBool();
    return true;
}

bool ReadPicture(const ResourceModule& m, const std::string& name, VARIANT& out) {
    const QImage image = LoadBitmapResource(m, name);
    if (image.isNull())
        return false;
    PICTDATA data;
    data.type = PICTYPE_BITMAP;
    data.width = image.width();
    data.height = image.height();
    data.bitsPerPixel = BitmapBitCount(image);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    data.pixels.resize(static_cast<size_t>(data.width) * data.height);
    for (int y = 0; y < data.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(row, row + data.width, data.pixels.begin() + static_cast<ptrdiff_t>(y) * data.width);
    }
    auto pict = OleCreatePicture(std::move(data));
    out = VARIANT::Object(VT_DISPATCH, pict.get());
    return true;
}

// The control's persisted state as the container hands it over: framework records first
// (version, extent), then the properties in the order given.
bool BuildInitStream(const ResourceModule& m, const QJsonObject& init, std::vector<uint8_t>& bytes,
                     std::string* error) {
    ole::PropStreamWriter writer;
    writer.Add(ole::kPropVersion,
               VARIANT::UI4(static_cast<uint32_t>(init.value("version").toInteger(0x10000))));
    if (init.contains("extent")) {
        const QJsonArray extent = init.value("extent").toArray();
        if (extent.size() != 2)
            return Fail(error, "extent needs [w, h]");
        writer.Add(ole::kPropExtentX, VARIANT::I4(extent[0].toInt()));
        writer.Add(ole::kPropExtentY, VARIANT::I4(extent[1].toInt()));
    }
    for (const QJsonValue& pv : init.value("props").toArray()) {
        const QJsonObject p = pv.toObject();
        const std::string name = p.value("name").toString().toStdString();
        if (name.empty())
            return Fail(error, "property without a name");
        VARIANT v;
        if (p.contains("i2")) {
            v = VARIANT::I2(static_cast<int16_t>(p.value("i2").toInt()));
        } else if (p.contains("i4")) {
            v = VARIANT::I4(static_cast<int32_t>(p.value("i4").toInteger()));
        } else if (p.contains("color")) {
            v = VARIANT::UI4(static_cast<uint32_t>(p.value("color").toInteger()));
        } else if (p.contains("bool")) {
            v = VARIANT::Bool(p.value("bool").toBool());
        } else if (p.contains("string")) {
            v = VARIANT::Str(p.value("string").toString().toStdString());
        } else if (p.contains("font")) {
            FONTDESC font;
            if (!ReadFont(p.value("font").toObject(), font))
                return Fail(error, "font of " + name + " has no face");
            auto f = OleCreateFont(font);
            v = VARIANT::Object(VT_DISPATCH, f.get());
        } else if (p.contains("bitmap")) {
            const std::string bitmap = p.value("bitmap").toString().toStdString();
            if (!ReadPicture(m, bitmap, v))
                return Fail(error, "bitmap " + bitmap + " of " + name + " is missing");
        } else {
            return Fail(error, "property " + name + " has no value of a known kind");
        }
        writer.Add(name, v);
    }
    bytes = writer.Bytes();
    return true;
}

bool ReadRect(const QJsonValue& v, RECT& rc) {
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    rc = {a[0].toInt(), a[1].toInt(), a[0].toInt() + a[2].toInt(), a[1].toInt() + a[3].toInt()};
    return true;
}

// Round half away from zero, as the system's MulDiv does.
LONG MulDiv(LONG a, LONG b, LONG c) {
    const long long n = static_cast<long long>(a) * b;
    const long long q = (std::llabs(n) * 2 + c) / (2LL * c);
    return static_cast<LONG>(n < 0 ? -q : q);
}

} // namespace

bool DialogItem::HasStyle(std::string_view s) const {
    return HasIn(style, s);
}
bool DialogTemplate::HasStyle(std::string_view s) const {
    return HasIn(style, s);
}

std::optional<DialogTemplate> LoadDialogTemplate(const ResourceModule& m, int id, std::string* error) {
    const QString path = QString::fromStdString(m.prefix + "/dialogs/" + std::to_string(id) + ".json");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Fail(error, "no dialog template " + path.toStdString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    if (!doc.isObject()) {
        Fail(error, path.toStdString() + ": " + parseError.errorString().toStdString());
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    DialogTemplate t;
    t.id = o.value("id").toInt(id);
    t.caption = TranslateResourceText(m, o.value("caption").toString().toStdString());
    const QJsonObject font = o.value("font").toObject();
    t.fontFace = font.value("face").toString("MS Sans Serif").toStdString();
    t.fontPoints = font.value("points").toInt(8);
    const QJsonArray size = o.value("size").toArray();
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        Fail(error, path.toStdString() + ": size needs [w, h]");
        return std::nullopt;
    }
    t.dlu = {size[0].toInt(), size[1].toInt()};
    t.style = Strings(o.value("style"));
    static const std::vector<std::string> kinds = {"control",  "button",   "defbutton", "radio",
                                                   "checkbox", "groupbox", "static",    "edit",
                                                   "listbox",  "combobox", "icon"};
    for (const QJsonValue& iv : o.value("items").toArray()) {
        const QJsonObject io = iv.toObject();
        DialogItem item;
        item.id = io.value("id").toInt(-1);
        item.kind = io.value("kind").toString().toStdString();
        const std::string where = path.toStdString() + " item " + std::to_string(item.id);
        if (!HasIn(kinds, item.kind)) {
            Fail(error, where + ": unknown kind \"" + item.kind + "\"");
            return std::nullopt;
        }
        item.text = io.value("text").toString().toStdString();
        // What the user reads is translated; an icon's number and an edit's contents are data.
        if (item.kind != "icon" && item.kind != "edit" && item.kind != "control")
            item.text = TranslateResourceText(m, item.text);
        if (!ReadRect(io.value("rect"), item.dlu)) {
            Fail(error, where + ": rect needs [x, y, w, h]");
            return std::nullopt;
        }
        item.style = Strings(io.value("style"));
        item.initStrings = Strings(io.value("strings"));
        if (item.kind == "control") {
            item.clsid = ole::GuidFromString(io.value("clsid").toString().toStdString());
            if (!item.clsid) {
                Fail(error, where + ": malformed clsid");
                return std::nullopt;
            }
            if (io.value("init").isObject() &&
                !BuildInitStream(m, io.value("init").toObject(), item.initStream, error)) {
                if (error)
                    *error = where + ": " + *error;
                return std::nullopt;
            }
        }
        t.items.push_back(std::move(item));
    }
    return t;
}

SIZE DialogBaseUnits(const std::string& face, int points) {
    if (face == "MS Sans Serif" && points == 8)
        return {6, 13};
    if (face == "System" && points == 10)
        return {8, 16};
    // Others are measured as the system does: the average width of the alphabet, and the height.
    QFont font(QString::fromStdString(face));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    QFontMetrics fm(font);
    const int width = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (width <= 0 || fm.height() <= 0)
        return {6, 13};
    return {(width / 26 + 1) / 2, fm.height()};
}

RECT MapDialogRect(const RECT& dlu, SIZE base) {
    return {MulDiv(dlu.left, base.cx, 4), MulDiv(dlu.top, base.cy, 8), MulDiv(dlu.right, base.cx, 4),
            MulDiv(dlu.bottom, base.cy, 8)};
}

} // namespace ui
