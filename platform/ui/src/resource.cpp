#include "ui/resource.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace ui {
namespace {

ResourceModule& Current() {
    static ResourceModule module{":/quorvel"};
    return module;
}

QString Path(const ResourceModule& m, const std::string& rest) {
    return QString::fromStdString(m.prefix + "/" + rest);
}

// The bit depth the BMP file was stored with (QImage widens 24-bit pictures to 32 bits).
int StoredBitCount(const QByteArray& bytes) {
    if (bytes.size() < 30 || !bytes.startsWith("BM"))
        return 0;
    return static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
}

// The resources' pictures are of one known format each: read by that format's own reader, as
// guessing would first load and ask every image plug-in of the system.
QImage ReadPicture(QIODevice* device, const char* format) {
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

const ResourceModule& CurrentResourceModule() {
    return Current();
}
void SetCurrentResourceModule(const ResourceModule& module) {
    Current() = module;
}

ModuleStateGuard::ModuleStateGuard(const ResourceModule& module) : m_saved(Current()) {
    Current() = module;
}
ModuleStateGuard::~ModuleStateGuard() {
    Current() = m_saved;
}

std::optional<std::string> LoadStringResource(const ResourceModule& m, unsigned id) {
    // Resources are compiled in and never change, so each string table is read once.
    static std::map<std::string, QJsonObject> tables;
    auto it = tables.find(m.prefix);
    if (it == tables.end()) {
        QFile f(Path(m, "strings.json"));
        QJsonObject table;
        if (f.open(QIODevice::ReadOnly))
            table = QJsonDocument::fromJson(f.readAll()).object();
        it = tables.emplace(m.prefix, table).first;
    }
    const QJsonValue v = it->second.value(QString::number(id));
    if (!v.isString())
        return std::nullopt;
    return v.toString().toStdString();
}

std::string TranslateResourceText(const ResourceModule& m, const std::string& text) {
    if (text.empty())
        return text;
    std::string context = m.prefix;
    context.erase(0, context.find_first_not_of(":/"));
    const QString translated = QCoreApplication::translate(context.c_str(), text.c_str());
    return translated.toStdString();
}

QImage LoadBitmapResource(const ResourceModule& m, const std::string& idOrName) {
    QFile f(Path(m, "bitmaps/" + idOrName + ".bmp"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image = ReadPicture(&buffer, "bmp");
    if (!image.isNull())
        image.setText(kBitCountKey, QString::number(StoredBitCount(bytes)));
    return image;
}

QImage LoadBitmapResource(const ResourceModule& m, const std::string& idOrName, qreal scale) {
    if (scale > 1.0) {
        QImage sharp = LoadBitmapResource(m, idOrName + "@2x");
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return LoadBitmapResource(m, idOrName);
}

int BitmapBitCount(const QImage& image) {
    bool ok = false;
    const int n = image.text(kBitCountKey).toInt(&ok);
    return ok && n > 0 ? n : image.depth();
}

QImage LoadIconResource(const ResourceModule& m, unsigned id, int size) {
    const std::string base = "icons/" + std::to_string(id);
    const auto read = [&](const std::string& name) {
        QFile f(Path(m, name));
        return f.open(QIODevice::ReadOnly) ? ReadPicture(&f, "png") : QImage();
    };
    QImage image = read(size <= 16 ? base + "-16.png" : base + ".png");
    if (image.isNull() && size <= 16)
        image = read(base + ".png").scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ui
