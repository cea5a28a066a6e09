// Draws the panel picture behind the main dialog's controls, and the program icon.
// The labels are placed from the dialog template itself, so the art cannot drift from the layout.
//
//   panelart <dialog-102.json> <out-panel.bmp> <out-icon-32.png> <out-icon-16.png>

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

#include <cstdio>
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

// A small speaker with a dot in space: 16 colours, as the icon resource wants.
QImage DrawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    QPainterPath spk;
    spk.moveTo(6, 12);
    spk.lineTo(11, 12);
    spk.lineTo(17, 6);
    spk.lineTo(17, 26);
    spk.lineTo(11, 20);
    spk.lineTo(6, 20);
    spk.closeSubpath();
    p.setBrush(QColor(192, 192, 192));
    p.drawPath(spk);
    p.setPen(QPen(QColor(255, 255, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(14, 10, 10, 12), -50 * 16, 100 * 16);
    p.drawArc(QRectF(14, 6, 16, 20), -50 * 16, 100 * 16);
    p.end();
    // Reduce to the 16 colours of the classic palette, keeping transparency.
    QVector<QRgb> palette = {0x00000000, 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080,
                             0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00,
                             0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFFFFFFFF};
    QImage indexed = img.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    return indexed.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: panelart <dialog.json> <panel.bmp> <icon32.png> <icon16.png>\n");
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
