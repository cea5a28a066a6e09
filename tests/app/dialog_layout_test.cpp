// Every dialog of the program as it lays out at the scale it runs at (the suite runs again at
// 200 %), in English and in German, whose texts are longer: each item's text shows whole in its
// item, and no item leaves its window.

#include "app/QuorvelDlg.h"
#include "app/Translation.h"
#include "testenv.h"
#include "testlocale.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace {

// The templates of every dialog but the main one, whose panel has its own checks.
const int kDialogs[] = {100, 134, 135, 150};

// A button's face keeps its text clear of the frame by this much each side, in device-independent
// pixels, as the styles draw a pressed face.
constexpr int kButtonInset = 3;

QString Visible(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Why the item's text does not show whole in it; empty when it does.
std::string CutText(QWidget* item) {
    const QRect r = item->geometry();
    if (auto* l = qobject_cast<QLabel*>(item)) {
        if (l->text().isEmpty())
            return {};
        // As the label draws its plain text: a wrapped line below the item's height is lost just
        // as a cut one.
        const QRect needed = l->fontMetrics().boundingRect(
            l->contentsRect(), int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text());
        if (needed.width() > l->contentsRect().width() || needed.height() > l->contentsRect().height())
            return "label \"" + l->text().toStdString() + "\" needs " + std::to_string(needed.width()) +
                   " x " + std::to_string(needed.height()) + ", has " + std::to_string(r.width()) + " x " +
                   std::to_string(r.height());
        return {};
    }
    if (auto* b = qobject_cast<QPushButton*>(item)) {
        const int needed = b->fontMetrics().horizontalAdvance(Visible(b->text())) + 2 * kButtonInset;
        if (needed > r.width() || b->fontMetrics().height() > r.height())
            return "button \"" + b->text().toStdString() + "\" needs " + std::to_string(needed) + ", has " +
                   std::to_string(r.width());
        return {};
    }
    if (qobject_cast<QRadioButton*>(item) || qobject_cast<QCheckBox*>(item)) {
        auto* b = static_cast<QAbstractButton*>(item);
        if (b->sizeHint().width() > r.width() || b->fontMetrics().height() > r.height())
            return "choice \"" + b->text().toStdString() + "\" needs " +
                   std::to_string(b->sizeHint().width()) + ", has " + std::to_string(r.width());
        return {};
    }
    if (auto* g = qobject_cast<QGroupBox*>(item)) {
        const int needed = g->fontMetrics().horizontalAdvance(g->title()) + 4 * kButtonInset;
        if (needed > r.width())
            return "group \"" + g->title().toStdString() + "\" needs " + std::to_string(needed);
    }
    return {};
}

class DialogLayout : public testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(DialogLayout, EveryTextShowsWholeInsideTheWindow) {
    const auto [id, lang] = GetParam();
    testenv::Locale locale(std::map<std::string, std::string>{{"LANG", lang}});
    const std::string loaded = InstallTranslator(testenv::BuildDir() + "/bin");
    if (std::string(lang) != "C") {
        ASSERT_FALSE(loaded.empty()) << "the translation is built beside the program";
    }
    ui::SetCurrentResourceModule(QuorvelResources());
    CDialog dlg(id);
    ASSERT_TRUE(dlg.Create());
    QWidget* window = dlg.Widget();
    window->show();
    QCoreApplication::processEvents();
    int items = 0;
    for (QWidget* item : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!item->isVisible())
            continue;
        ++items;
        const std::string what = item->metaObject()->className() + std::string(" ") +
                                 std::to_string(item->property(ui::kCtrlIdProperty).toInt());
        EXPECT_TRUE(window->rect().contains(item->geometry())) << what << " leaves its window";
        EXPECT_EQ(CutText(item), "") << what;
    }
    EXPECT_GT(items, 1);
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Layouts, DialogLayout,
                         testing::Combine(testing::ValuesIn(kDialogs), testing::Values("C", "de_DE.UTF-8")),
                         [](const auto& info) {
                             return "dialog_" + std::to_string(std::get<0>(info.param)) +
                                    (std::string(std::get<1>(info.param)) == "C" ? "_English" : "_German");
                         });

} // namespace
