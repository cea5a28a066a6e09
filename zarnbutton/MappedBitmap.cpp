#include "MappedBitmap.h"

#include <QGuiApplication>
#include <QPalette>

#include <string>

namespace {

COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

QRgb Mapped(QRgb pixel, std::span<const COLORMAP> map) {
    const COLORREF c = RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
    for (const COLORMAP& m : map)
        if (m.from == c)
            return qRgba(m.to & 0xFF, (m.to >> 8) & 0xFF, (m.to >> 16) & 0xFF, qAlpha(pixel));
    return pixel;
}

} // namespace

std::vector<COLORMAP> DefaultButtonColorMap() {
    const QPalette pal = QGuiApplication::palette();
    return {{RGB(0, 0, 0), FromQColor(pal.color(QPalette::Active, QPalette::ButtonText))},
            {RGB(128, 128, 128), FromQColor(pal.color(QPalette::Active, QPalette::Dark))},
            {RGB(192, 192, 192), FromQColor(pal.color(QPalette::Active, QPalette::Button))},
            {RGB(255, 255, 255), FromQColor(pal.color(QPalette::Active, QPalette::Light))}};
}

CBitmap CreateMappedBitmap(const ui::ResourceModule& module, unsigned id, UINT /*flags*/,
                           std::span<const COLORMAP> map) {
    QImage image = ui::LoadBitmapResource(module, std::to_string(id));
    if (image.isNull())
        return CBitmap();
    std::vector<COLORMAP> defaults;
    if (map.empty()) {
        defaults = DefaultButtonColorMap();
        map = defaults;
    }
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            c = Mapped(c, map);
        image.setColorTable(table);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = Mapped(line[x], map);
        }
    }
    return CBitmap(std::move(image));
}
