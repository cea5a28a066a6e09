// The real prompt service, driven as a user would: each box is found while it is open.

#include "ui/prompt.h"
#include "ui/wnd.h"

#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` on the first modal window or popup that opens.
void WhenOpen(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start(10);
}

} // namespace

TEST(RealPrompts, MessageBoxesAnswerAsTheirButtons) {
    ui::SetPromptService(nullptr);
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::Icon icon;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon},
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES, QMessageBox::Question},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::No, IDNO, QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenOpen([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(c.press)->click();
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Replace the file?", "quorvel", c.type), c.answer);
        EXPECT_EQ(caption, "quorvel");
        EXPECT_EQ(text, "Replace the file?");
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(RealPrompts, FileDialogIsQtsOwnWithTheFiltersOfTheRequest) {
    ui::SetPromptService(nullptr);
    const std::string wav = testenv::Root() + "/sounds/a.wav";
    testenv::WriteFile(wav, "RIFF");
    QStringList filters;
    bool native = true;
    WhenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        dialog->selectFile(QString::fromStdString(wav));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    CFileDialog open(true, nullptr, nullptr, OFN_HIDEREADONLY, "Wave files (*.wav) |*.wav|");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), wav);
    EXPECT_EQ(filters, QStringList{"Wave files (*.wav)"});
    EXPECT_FALSE(native);

    WhenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        dialog->reject();
    });
    CFileDialog save(false, "a3d", nullptr, OFN_OVERWRITEPROMPT, "A3D files|*.a3d;*.A3D|All|*.*|");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(filters, (QStringList{"A3D files (*.a3d *.A3D)", "All (*.*)"}));
}

TEST(RealPrompts, PopupMenuReturnsTheChosenCommandAndShowsChecks) {
    ui::SetPromptService(nullptr);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 102, "LARGE");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_CHECKED, 104, "SMALL");
    for (UINT flags : {TPM_LEFTALIGN, TPM_CENTERALIGN}) {
        QStringList texts;
        std::vector<bool> checked;
        QPoint at;
        int width = 0;
        WhenOpen([&](QWidget* w) {
            auto* popup = qobject_cast<QMenu*>(w);
            ASSERT_TRUE(popup);
            at = popup->pos();
            width = popup->width();
            for (QAction* a : popup->actions()) {
                texts << a->text();
                checked.push_back(a->isChecked());
            }
            QAction* small = popup->actions().back();
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(small).center());
        });
        const UINT chosen = ui::Prompts().TrackMenu({&menu, flags, QPoint(400, 300), nullptr});
        EXPECT_EQ(chosen, 104u);
        EXPECT_EQ(texts, (QStringList{"LARGE", "", "SMALL"}));
        EXPECT_EQ(checked, (std::vector<bool>{false, false, true}));
        if (flags == TPM_CENTERALIGN)
            EXPECT_NEAR(at.x() + width / 2, 400, 2);
        else
            EXPECT_EQ(at.x(), 400);
    }
}
