#pragma once
// Dialogs answered from a script: a test queues the answers it wants, runs the system, and reads
// back every box that was shown. Thread-safe; a box shown from any thread takes the next answer
// of its kind. With no answer queued: a confirmation gives its default answer (as Enter would),
// an input box and a folder chooser are cancelled.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"

namespace lumaro::ui::headless {

enum class DialogKind { Message, Confirm, Input, Folder, Choice };

struct ShownDialog {
    DialogKind kind;
    std::string caption;  // the title of a folder chooser
    std::string text;     // the text or prompt ("" for a folder chooser)
    MessageIcon icon = MessageIcon::None;
    std::string initial;                 // an input box's text, a folder chooser's start folder
    Answer defaultAnswer = Answer::Yes;  // confirmation only
    std::vector<std::string> buttons;    // choice only
    int defaultButton = 0;               // choice only
};

class ScriptedDialogs : public ui::Dialogs {
public:
    void messageBox(const std::string& caption, const std::string& text, MessageIcon icon) override;
    using ui::Dialogs::confirm;
    Answer confirm(const std::string& caption, const std::string& text,
                   Answer defaultAnswer) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    int choose(const std::string& caption, const std::string& text, MessageIcon icon,
               const std::vector<std::string>& buttons, int defaultButton,
               int escapeButton) override;

    // A choice with no answer queued presses its default button.
    void queueChoice(int button);
    void queueConfirm(Answer answer);
    void queueInput(std::optional<std::string> answer);
    void queueFolder(std::optional<std::string> answer);

    std::vector<ShownDialog> shown() const;
    // The texts of the message boxes shown, in order.
    std::vector<std::string> messageTexts() const;
    void clearShown();

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_confirms;
    std::deque<std::optional<std::string>> m_inputs;
    std::deque<std::optional<std::string>> m_folders;
    std::deque<int> m_choices;
    std::vector<ShownDialog> m_shown;
};

}  // namespace lumaro::ui::headless
