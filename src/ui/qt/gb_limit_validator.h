#pragma once
// Keeps what the user types or pastes within `limit` GB18030 bytes (0: no limit), so a Chinese
// character takes two bytes of the limit. An edit that would go past it keeps only what fits:
// the characters just inserted before the cursor are taken back, last first, until the text
// fits (a typed character that does not fit is refused; a paste keeps its leading part). The
// program's own writes are not limited: the wrappers write through withoutLimit().
#include <QValidator>
#include <functional>

namespace lumaro::ui::qt {

class GbLimitValidator : public QValidator {
public:
    GbLimitValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int& pos) const override;
    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }

    // Runs `write` with the limit lifted (for the validator among `owner`'s direct children).
    static void withoutLimit(QObject* owner, const std::function<void()>& write);

private:
    int m_limit;
};

}  // namespace lumaro::ui::qt
