// Draws the panel picture behind the main dialog's controls, and the program icon.
// The labels are placed from the dialog template itself, so the art cannot drift from the layout.
//
//   panelart <dialog-102.json> <out-panel.bmp> <out-icon-32.png> <out-icon-16.png>
// writes beside <out-panel.bmp> the same picture at twice the detail (<name>@2x.bmp, for 200 %)
// and <name>.labels.json: where each label went and in which type.
//   panelart --desktop-icons <folder>     (16.png .. 256.png and quorvel.svg)

#include "panelctl/PanelClassIds.h"
#include "ui/template.h"
#include "zarnbutton/ZarnButtonIds.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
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

// The labels' one type: a condensed bold face, so the longest key name fits over its key at the
// size of the others.
const char* const kLabelFamily = "DejaVu Sans Condensed";
constexpr int kLargestLabelPx = 13;
constexpr int kSmallestLabelPx = 9;

QFont LabelFont(int pixelSize) {
    QFont f(kLabelFamily);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Where a label goes, in the panel's pixels at 100 %.
struct Label {
    int id;
    QString text;
    QRect place;
    Qt::Alignment align;
    QColor ink;
};

// The keys stand in a column at the right edge, too narrow for their names: each name sits in the
// gap above its key, from the pads' frames to a margin off the panel's edge, centred over the key
// where it can.
constexpr int kKeyLabelLeft = 427;
constexpr int kKeyLabelRight = 490;

// The controls' classes as the template writes them (upper case, in braces).
QString ClassText(const CLSID& clsid) {
    return QString::fromStdString(ole::GuidToString(clsid));
}
const QString kPad = ClassText(panelctl::CLSID_Padrix);
const QString kKey = ClassText(panelctl::CLSID_VornButton);
const QString kReadOut = ClassText(panelctl::CLSID_Vorntext);
const QString kToggle = ClassText(CLSID_ZarnButtonCtrl);

std::vector<Label> LayOut(const std::vector<Placed>& items) {
    std::vector<Label> out;
    out.push_back({0, "QUORVEL", QRect(8, kViewSize + 4, kViewSize - 16, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, kAccent});
    for (const Placed& it : items) {
        const QRect& r = it.px;
        if (it.label.isEmpty())
            continue;
        if (it.clsid == kPad) // the name above the frame's left half (the toggle's name is right of it)
            out.push_back({it.id, it.label, QRect(r.left() - 3, r.top() - 19, r.width() / 2, 15),
                           Qt::AlignLeft | Qt::AlignBottom, kLabel});
        else if (it.clsid == kKey)
            out.push_back({it.id, it.label,
                           QRect(kKeyLabelLeft, r.top() - 17, kKeyLabelRight - kKeyLabelLeft, 15),
                           Qt::AlignHCenter | Qt::AlignBottom, kLabel});
        else if (it.clsid == kReadOut) // above the box; to its left sits the previous axis's switch
            out.push_back({it.id, it.label, QRect(r.left() - 3, r.top() - 20, r.width(), 15),
                           Qt::AlignLeft | Qt::AlignBottom, kLabel});
        else if (it.clsid == kToggle) // the name to its left
            out.push_back({it.id, it.label, QRect(r.left() - 90, r.top(), 84, r.height()),
                           Qt::AlignRight | Qt::AlignVCenter, kAccent});
    }
    return out;
}

// The largest size at which every label fits its place whole; 0 if none does.
int LabelSize(const std::vector<Label>& labels) {
    for (int px = kLargestLabelPx; px >= kSmallestLabelPx; --px) {
        const QFontMetrics fm(LabelFont(px));
        const bool fits = std::all_of(labels.begin(), labels.end(), [&](const Label& l) {
            return fm.horizontalAdvance(l.text) <= l.place.width() && fm.height() <= l.place.height() + 2;
        });
        if (fits)
            return px;
    }
    return 0;
}

// The rectangle the text is drawn in: its own width, aligned in its place; a key's name centred
// over the key where the gap allows.
QRect TextRect(const Label& l, const QFontMetrics& fm, const std::vector<Placed>& items) {
    const int width = fm.horizontalAdvance(l.text);
    int left = l.place.left();
    if (l.align & Qt::AlignRight) {
        left = l.place.right() + 1 - width;
    } else if (l.align & Qt::AlignHCenter) {
        int centre = l.place.center().x();
        for (const Placed& it : items)
            if (it.id == l.id)
                centre = it.px.center().x();
        left = std::clamp(centre - width / 2, l.place.left(), l.place.right() + 1 - width);
    }
    return QRect(left, l.place.top(), width, l.place.height());
}

// 256 colours: the picture's most used ones, every other pixel taking the nearest of them. The
// panel has few colours beyond the edges of its letters, so it keeps its look (a fixed colour
// cube would flatten the gradient and tint the keys).
QImage ToIndexed(const QImage& rgb) {
    std::map<QRgb, int> uses;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ++uses[rgb.pixel(x, y) | 0xFF000000];
    std::vector<std::pair<int, QRgb>> byUse;
    for (const auto& [colour, n] : uses)
        byUse.push_back({n, colour});
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QVector<QRgb> table;
    for (size_t i = 0; i < byUse.size() && i < 256; ++i)
        table.push_back(byUse[i].second);
    std::map<QRgb, uchar> nearest;
    for (const auto& [colour, n] : uses) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < table.size(); ++i) {
            const long dr = qRed(colour) - qRed(table[i]), dg = qGreen(colour) - qGreen(table[i]),
                       db = qBlue(colour) - qBlue(table[i]);
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        nearest[colour] = static_cast<uchar>(best);
    }
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            out.setPixel(x, y, nearest[rgb.pixel(x, y) | 0xFF000000]);
    return out;
}

QImage DrawPanel(const std::vector<Placed>& items, const std::vector<Label>& labels, int labelPx, int scale) {
    QImage img(kPanelWidth * scale, kPanelHeight * scale, QImage::Format_RGB32);
    QPainter p(&img);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QLinearGradient g(0, 0, 0, kPanelHeight);
    g.setColorAt(0, kPanel.lighter(110));
    g.setColorAt(1, kPanel.darker(115));
    p.fillRect(QRect(0, 0, kPanelWidth, kPanelHeight), g);

    // The frame of the 3-D view (the view itself is drawn over it).
    Bevel(p, QRect(0, 0, kViewSize + 1, kViewSize + 1), false);

    for (const Placed& it : items) {
        const QRect& r = it.px;
        if (it.clsid == kPad) {
            Bevel(p, r.adjusted(-3, -3, 2, 2), false);
        } else if (it.clsid == kKey) { // the key face
            QLinearGradient kg(0, r.top(), 0, r.bottom());
            kg.setColorAt(0, kPanelLight.lighter(115));
            kg.setColorAt(1, kPanelLight.darker(110));
            p.fillRect(r, kg);
            Bevel(p, r.adjusted(0, 0, -1, -1), true);
        } else if (it.clsid == kReadOut) { // a sunken box
            p.fillRect(r.adjusted(-2, -2, 2, 2), kPanelDark);
            Bevel(p, r.adjusted(-3, -3, 2, 2), false);
        }
    }

    const QFont font = LabelFont(labelPx);
    const QFontMetrics fm(font);
    p.setFont(font);
    for (const Label& l : labels) {
        p.setPen(l.ink);
        p.drawText(TextRect(l, fm, items), Qt::AlignLeft | (l.align & Qt::AlignVertical_Mask), l.text);
    }
    p.end();
    return ToIndexed(img);
}

// Where the labels went, for the check that none is cut: the type and each label's place.
QJsonDocument LabelsDocument(const std::vector<Label>& labels, int labelPx,
                             const std::vector<Placed>& items) {
    const QFontMetrics fm(LabelFont(labelPx));
    QJsonArray list;
    for (const Label& l : labels) {
        const QRect t = TextRect(l, fm, items);
        list.append(
            QJsonObject{{"id", l.id},
                        {"text", l.text},
                        {"place", QJsonArray{l.place.x(), l.place.y(), l.place.width(), l.place.height()}},
                        {"text_rect", QJsonArray{t.x(), t.y(), t.width(), t.height()}}});
    }
    return QJsonDocument(
        QJsonObject{{"font", QJsonObject{{"family", kLabelFamily}, {"pixel_size", labelPx}, {"bold", true}}},
                    {"labels", list}});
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
    const std::vector<Label> labels = LayOut(items);
    const int labelPx = LabelSize(labels);
    if (labelPx == 0) {
        std::fprintf(stderr, "panelart: the labels do not fit their places\n");
        return 1;
    }
    // The picture for 200 % and the list of labels go beside the plain picture.
    const QString panel = QString::fromLocal8Bit(argv[2]);
    const QString stem = panel.endsWith(".bmp") ? panel.chopped(4) : panel;
    QFile labelFile(stem + ".labels.json");
    if (!DrawPanel(items, labels, labelPx, 1).save(panel, "BMP") ||
        !DrawPanel(items, labels, labelPx, 2).save(stem + "@2x.bmp", "BMP") ||
        !labelFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        labelFile.write(LabelsDocument(labels, labelPx, items).toJson()) < 0 ||
        !DrawIcon(32).save(argv[3], "PNG") || !DrawIcon(16).save(argv[4], "PNG")) {
        std::fprintf(stderr, "panelart: cannot write the pictures\n");
        return 1;
    }
    return 0;
}
