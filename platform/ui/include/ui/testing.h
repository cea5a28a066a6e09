#pragma once
// Test seams of the dialog framework: the scripted prompt service.

#include "ui/prompt.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

// A scripted double: answers from queues and records every request.
class ScriptedPrompts : public PromptService {
public:
    std::vector<MessageBoxRequest> messages;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<MenuRequest> menus;
    std::vector<std::vector<std::string>> menuTexts; // each menu's item texts when shown ("" separator)
    std::vector<int> messageAnswers;                 // consumed in order; IDOK/IDYES when empty
    std::vector<std::string> fileAnswers;            // "" = cancel; cancel when empty
    std::vector<UINT> menuAnswers;                   // 0 = nothing; 0 when empty
    std::vector<ModalRequest> modals;
    // Each ends the next nested dialog at once with that result, never shown; when empty the
    // dialog runs for real.
    std::vector<intptr_t> modalAnswers;
    // Runs while a box is "open", so tests can let timers fire inside the nested loop.
    std::function<void()> whileOpen;
    std::vector<ProgressRequest> progress;
    // Each is the percent at which the next progress box is cancelled; when empty (or negative),
    // the box stays until the work ends. The loop serves events between polls.
    std::vector<int> progressCancelAt;

    int MessageBox(const MessageBoxRequest& r) override;
    bool FileDialog(const FileDialogRequest& r, std::string& path) override;
    UINT TrackMenu(const MenuRequest& r) override;
    intptr_t RunModal(const ModalRequest& r, const std::function<intptr_t()>& run) override;
    bool RunProgress(const ProgressRequest& r) override;
};

} // namespace ui
