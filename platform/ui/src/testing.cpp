// The scripted prompt service tests install in place of the real one.

#include "ui/testing.h"
#include "ui/wnd.h"

#include <QCoreApplication>
#include <QThread>

namespace ui {
namespace {

template <class T> T Next(std::vector<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T v = queue.front();
    queue.erase(queue.begin());
    return v;
}

} // namespace

int ScriptedPrompts::MessageBox(const MessageBoxRequest& r) {
    messages.push_back(r);
    if (whileOpen)
        whileOpen();
    const bool yesNo = (r.type & 0xF) == MB_YESNO || (r.type & 0xF) == MB_YESNOCANCEL;
    return Next(messageAnswers, yesNo ? IDYES : IDOK);
}

bool ScriptedPrompts::FileDialog(const FileDialogRequest& r, std::string& path) {
    fileDialogs.push_back(r);
    if (whileOpen)
        whileOpen();
    path = Next(fileAnswers, std::string());
    return !path.empty();
}

UINT ScriptedPrompts::TrackMenu(const MenuRequest& r) {
    menus.push_back(r);
    menuTexts.emplace_back();
    if (r.menu)
        for (const CMenu::Item& item : r.menu->Items())
            menuTexts.back().push_back(item.flags & MF_SEPARATOR ? std::string() : item.text);
    if (whileOpen)
        whileOpen();
    return Next(menuAnswers, 0u);
}

intptr_t ScriptedPrompts::RunModal(const ModalRequest& r, const std::function<intptr_t()>& run) {
    modals.push_back(r);
    if (modalAnswers.empty())
        return run();
    return Next(modalAnswers, intptr_t{0});
}

bool ScriptedPrompts::RunProgress(const ProgressRequest& r) {
    progress.push_back(r);
    const int cancelAt = Next(progressCancelAt, -1);
    for (;;) {
        const int percent = r.poll ? r.poll() : -1;
        if (percent < 0)
            return true;
        if (cancelAt >= 0 && percent >= cancelAt)
            return false;
        if (whileOpen)
            whileOpen();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

} // namespace ui
