/*
 * Each dialog call first records a ShownDialog under the mutex, then takes the next answer from
 * the FIFO queue of its own kind. When that queue is empty, confirm returns its default answer,
 * choose returns its default button, and inputBox and chooseFolder return nullopt. The queue
 * methods only append answers. shown() and messageTexts() return copies, so a test can read them
 * while other threads keep showing boxes.
 */
#include "ui/headless/scripted_dialogs.h"

namespace lumaro::ui::headless {

void ScriptedDialogs::messageBox(const std::string& caption, const std::string& text,
                                 MessageIcon icon) {
    std::lock_guard lock(m_mutex);
    m_shown.push_back({DialogKind::Message, caption, text, icon, {}});
}

Answer ScriptedDialogs::confirm(const std::string& caption, const std::string& text,
                                Answer defaultAnswer) {
    std::lock_guard lock(m_mutex);
    // The box is recorded before the queue is checked, so it appears in shown() whether or not an
    // answer was queued.
    m_shown.push_back(
        {DialogKind::Confirm, caption, text, MessageIcon::Question, {}, defaultAnswer});
    if (m_confirms.empty()) {
        return defaultAnswer;
    }
    const Answer a = m_confirms.front();
    m_confirms.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::inputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& initial) {
    std::lock_guard lock(m_mutex);
    m_shown.push_back({DialogKind::Input, caption, prompt, MessageIcon::None, initial});
    // A queued nullopt cancels the box exactly as an empty queue does; either way the box stays
    // recorded.
    if (m_inputs.empty()) {
        return std::nullopt;
    }
    auto a = m_inputs.front();
    m_inputs.pop_front();
    return a;
}

std::optional<std::string> ScriptedDialogs::chooseFolder(const std::string& title,
                                                         const std::string& startFolder) {
    std::lock_guard lock(m_mutex);
    // The title goes into the caption field and the text stays empty; the start folder goes into
    // the initial field.
    m_shown.push_back({DialogKind::Folder, title, {}, MessageIcon::None, startFolder});
    if (m_folders.empty()) {
        return std::nullopt;
    }
    auto a = m_folders.front();
    m_folders.pop_front();
    return a;
}

int ScriptedDialogs::choose(const std::string& caption, const std::string& text, MessageIcon icon,
                            const std::vector<std::string>& buttons, int defaultButton,
                            int escapeButton) {
    std::lock_guard lock(m_mutex);
    // Answer::Yes only fills the defaultAnswer slot so the brace initialiser can reach buttons and
    // defaultButton.
    m_shown.push_back(
        {DialogKind::Choice, caption, text, icon, {}, Answer::Yes, buttons, defaultButton});
    if (m_choices.empty()) {
        return defaultButton;
    }
    // The queued index is returned as it stands and is not checked against the size of buttons.
    const int a = m_choices.front();
    m_choices.pop_front();
    return a;
}

void ScriptedDialogs::queueChoice(int button) {
    std::lock_guard lock(m_mutex);
    m_choices.push_back(button);
}

void ScriptedDialogs::queueConfirm(Answer answer) {
    std::lock_guard lock(m_mutex);
    m_confirms.push_back(answer);
}

void ScriptedDialogs::queueInput(std::optional<std::string> answer) {
    std::lock_guard lock(m_mutex);
    m_inputs.push_back(std::move(answer));
}

void ScriptedDialogs::queueFolder(std::optional<std::string> answer) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(std::move(answer));
}

std::vector<ShownDialog> ScriptedDialogs::shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

std::vector<std::string> ScriptedDialogs::messageTexts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    // Only Message boxes are kept, in the order they were shown; confirmations, inputs, folder
    // choosers and choices are skipped.
    for (const ShownDialog& d : m_shown) {
        if (d.kind == DialogKind::Message) {
            texts.push_back(d.text);
        }
    }
    return texts;
}

void ScriptedDialogs::clearShown() {
    std::lock_guard lock(m_mutex);
    // Only the record is emptied; answers still queued remain for later boxes.
    m_shown.clear();
}

}  // namespace lumaro::ui::headless
