// Draws the panel picture behind the main dialog's controls, and the program icon.
// The labels are placed from the dialog template itself, so the art cannot drift from the layout.
//
//   panelart <dialog-102.json> <out-panel.bmp> <out-icon-32.png> <out-icon-16.png>
//   panelart --desktop-icons <folder>     (16.png .. 256.png and quorvel.svg)

#include "ui/template.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <QtMath>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kPanelWidth = 500;
// The window's client area is 375 pixels high (231 dialog units at 13/8 pixel each): the picture
// covers all of it, so the read-outs, the switches and the HELP key sit on their labels too.
constexpr int kPanelHeight = 375;
constexpr int kViewSize = 300;

const QColor kPanel(46, 52, 64);
const QColor kPanelLight(76, 86, 106);
const QColor kPanelDark(26, 30, 38);
const QColor kLabel(229, 233, 240);
const QColor kAccent(235, 203, 139);

struct Placed {
    int id;
    QRect px;
    QString label;
    QString clsid;
};

QRect ToPixels(const QJsonArray& r, SIZE base) {
    RECT dlu{r[0].toInt(), r[1].toInt(), r[0].toInt() + r[2].toInt(), r[1].toInt() + r[3].toInt()};
    RECT px = ui::MapDialogRect(dlu, base);
    return QRect(px.left, px.top, px.right - px.left, px.bottom - px.top);
}

void Bevel(QPainter& p, const QRect& r, bool raised) {
    p.setPen(raised ? kPanelLight : kPanelDark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? kPanelDark : kPanelLight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QFont LabelFont(int pixelSize, bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Shrinks the font until the text fits the width.
void FitText(QPainter& p, const QRect& r, const QString& text, int flags, int maxPx) {
    for (int px = maxPx; px >= 5; --px) {
        p.setFont(LabelFont(px));
        if (p.fontMetrics().horizontalAdvance(text) <= r.width() - 2)
            break;
    }
    p.drawText(r, flags, text);
}

QImage DrawPanel(const std::vector<Placed>& items) {
    QImage img(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QLinearGradient g(0, 0, 0, kPanelHeight);
    g.setColorAt(0, kPanel.lighter(110));
    g.setColorAt(1, kPanel.darker(115));
    p.fillRect(img.rect(), g);

    // The frame of the 3-D view (the view itself is drawn over it).
    Bevel(p, QRect(0, 0, kViewSize + 1, kViewSize + 1), false);
    p.setFont(LabelFont(11));
    p.setPen(kAccent);
    p.drawText(QRect(8, kViewSize + 4, kViewSize - 16, 16), Qt::AlignLeft | Qt::AlignVCenter, "QUORVEL");

    for (const Placed& it : items) {
        const QRect& r = it.px;
        if (it.clsid == "{7C41E2B5-3A90-4D6E-A1F3-5E28B9C04D17}") { // pad: a frame, its name above
            Bevel(p, r.adjusted(-3, -3, 2, 2), false);
            p.setPen(kLabel);
            p.setFont(LabelFont(10));
            p.drawText(QRect(r.left(), r.top() - 17, r.width(), 14), Qt::AlignLeft | Qt::AlignBottom,
                       it.label);
        } else if (it.clsid == "{9E06D3A8-41B7-4C25-B8E9-0F7A2C61D543}") { // push button: the key face
            QLinearGradient kg(0, r.top(), 0, r.bottom());
            kg.setColorAt(0, kPanelLight.lighter(115));
            kg.setColorAt(1, kPanelLight.darker(110));
            p.fillRect(r, kg);
            Bevel(p, r.adjusted(0, 0, -1, -1), true);
            p.setPen(kLabel);
            FitText(p, r, it.label, Qt::AlignCenter, 9);
        } else if (it.clsid == "{2B8F5C14-6E3D-4A91-9C07-D4E1B8A26F30}") { // read-out: a sunken box
            p.fillRect(r.adjusted(-2, -2, 2, 2), kPanelDark);
            Bevel(p, r.adjusted(-3, -3, 2, 2), false);
            p.setPen(kLabel);
            p.setFont(LabelFont(11));
            // Above the box: to its left sits the previous axis's switch.
            p.drawText(QRect(r.left() - 3, r.top() - 19, r.width(), 14), Qt::AlignLeft | Qt::AlignBottom,
                       it.label);
        } else if (it.clsid == "{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}") { // record toggle: name to its left
            p.setPen(kAccent);
            p.setFont(LabelFont(10));
            p.drawText(QRect(r.left() - 90, r.top(), 84, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                       it.label);
        }
    }
    p.end();
    return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// The icon's shapes on a 32-unit square: a speaker sending waves into space. The PNGs of every
// size and the SVG are drawn from this one description, so they cannot drift apart.
constexpr QRectF kIconPlate(1, 1, 30, 30);
constexpr double kIconPlateRadius = 5;
constexpr QPointF kIconSpeaker[] = {{6, 12}, {11, 12}, {17, 6}, {17, 26}, {11, 20}, {6, 20}};
struct IconWave {
    QRectF box;
    int startDegrees;
    int spanDegrees;
};
constexpr IconWave kIconWaves[] = {{QRectF(14, 10, 10, 12), -50, 100}, {QRectF(14, 6, 16, 20), -50, 100}};
constexpr double kIconWaveWidth = 2;
const QColor kIconPlateColour(0, 0, 128);
const QColor kIconSpeakerColour(192, 192, 192);
const QColor kIconWaveColour(255, 255, 0);

QImage PaintIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kIconPlateColour);
    p.drawRoundedRect(kIconPlate, kIconPlateRadius, kIconPlateRadius);
    p.setBrush(kIconSpeakerColour);
    p.drawPolygon(kIconSpeaker, static_cast<int>(std::size(kIconSpeaker)));
    p.setPen(QPen(kIconWaveColour, kIconWaveWidth));
    p.setBrush(Qt::NoBrush);
    for (const IconWave& w : kIconWaves)
        p.drawArc(w.box, w.startDegrees * 16, w.spanDegrees * 16);
    p.end();
    return img;
}

// 16 colours, as the icon resource wants.
QImage DrawIcon(int size) {
    const QImage img = PaintIcon(size);
    // Reduce to the 16 colours of the classic palette, keeping transparency.
    QVector<QRgb> palette = {0x00000000, 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080,
                             0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00,
                             0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFFFFFFFF};
    QImage indexed = img.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    return indexed.convertToFormat(QImage::Format_ARGB32);
}

QString Number(double v) {
    return QString::number(v, 'g', 6);
}

// The same shapes as scalable art for the desktop's icon theme.
QString IconSvg() {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                                 "viewBox=\"0 0 32 32\">\n");
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
               .arg(Number(kIconPlate.x()), Number(kIconPlate.y()), Number(kIconPlate.width()),
                    Number(kIconPlate.height()), Number(kIconPlateRadius), kIconPlateColour.name());
    QStringList points;
    for (const QPointF& pt : kIconSpeaker)
        points << Number(pt.x()) + u',' + Number(pt.y());
    svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n")
               .arg(points.join(u' '), kIconSpeakerColour.name());
    for (const IconWave& w : kIconWaves) {
        // Qt's angles run counter-clockwise on the screen from three o'clock.
        const double rx = w.box.width() / 2, ry = w.box.height() / 2;
        const QPointF c = w.box.center();
        const auto at = [&](double degrees) {
            const double a = qDegreesToRadians(degrees);
            return QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
        };
        const QPointF from = at(w.startDegrees), to = at(w.startDegrees + w.spanDegrees);
        svg += QStringLiteral("  <path d=\"M %1 %2 A %3 %4 0 %5 0 %6 %7\" fill=\"none\" stroke=\"%8\" "
                              "stroke-width=\"%9\"/>\n")
                   .arg(Number(from.x()), Number(from.y()), Number(rx), Number(ry),
                        QString::number(w.spanDegrees > 180 ? 1 : 0), Number(to.x()), Number(to.y()),
                        kIconWaveColour.name(), Number(kIconWaveWidth));
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

// The desktop's icon theme: full colour at every size it asks for, and the SVG.
int WriteDesktopIcons(const QString& folder) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!PaintIcon(size).save(QStringLiteral("%1/%2.png").arg(folder).arg(size), "PNG")) {
            std::fprintf(stderr, "panelart: cannot write the %d pixel icon in %s\n", size,
                         qPrintable(folder));
            return 1;
        }
    }
    QFile svg(folder + QStringLiteral("/quorvel.svg"));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(IconSvg().toUtf8()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "panelart: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--desktop-icons") == 0)
        return WriteDesktopIcons(QString::fromLocal8Bit(argv[2]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: panelart <dialog.json> <panel.bmp> <icon32.png> <icon16.png>\n"
                             "       panelart --desktop-icons <folder>\n");
        return 2;
    }
    QFile f(argv[1]);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "panelart: cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonObject dlg = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject font = dlg["font"].toObject();
    const SIZE base = ui::DialogBaseUnits(font["face"].toString().toStdString(), font["points"].toInt());
    std::vector<Placed> items;
    for (const QJsonValue& v : dlg["items"].toArray()) {
        const QJsonObject o = v.toObject();
        items.push_back({o["id"].toInt(), ToPixels(o["rect"].toArray(), base), o["label"].toString(),
                         o["clsid"].toString().toUpper()});
    }
    if (!DrawPanel(items).save(argv[2], "BMP") || !DrawIcon(32).save(argv[3], "PNG") ||
        !DrawIcon(16).save(argv[4], "PNG")) {
        std::fprintf(stderr, "panelart: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
