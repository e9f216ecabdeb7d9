#pragma once
// The real modal boxes: QMessageBox, QInputDialog and a folder chooser with a path field, shown
// on the user-interface thread; a worker calling them waits for the answer. After shutdown the
// boxes are not shown: a message does nothing, a confirmation answers No, an input box and a
// folder chooser are cancelled, a choice answers its escape button.
#include "ui/dialogs.h"
#include "ui/qt/ui_thread.h"

namespace lumaro::ui::qt {

class Dialogs : public ui::Dialogs {
public:
    explicit Dialogs(UiThread& ui) : m_ui(ui) {}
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

private:
    UiThread& m_ui;
};

}  // namespace lumaro::ui::qt
