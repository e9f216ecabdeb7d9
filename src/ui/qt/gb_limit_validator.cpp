/*
 * validate() trims an over-long edit back from just before the cursor, and withoutLimit() lifts
 * the limit for the length of one program write, then restores it.
 */
#include "ui/qt/gb_limit_validator.h"

#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {

QValidator::State GbLimitValidator::validate(QString& input, int& pos) const {
    if (m_limit <= 0) {
        return Acceptable;
    }
    // For example, with limit 4, pasting "中文" after "ab" leaves the cursor at 4 and the text at 6
    // bytes. 文 is removed, and "ab中" fits in exactly 4.
    while (gbLength(input) > m_limit && pos > 0) {
        // One character before the cursor; a surrogate pair is one character.
        const bool pair =
            pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate();
        const int width = pair ? 2 : 1;
        input.remove(pos - width, width);
        pos -= width;
    }
    // The text can still be over the limit only once the cursor reaches 0, that is, when the text
    // after the cursor is too long by itself.
    return gbLength(input) <= m_limit ? Acceptable : Invalid;
}

void GbLimitValidator::withoutLimit(QObject* owner, const std::function<void()>& write) {
    auto* v = owner ? owner->findChild<GbLimitValidator*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
    if (v == nullptr) {
        write();
        return;
    }
    const int limit = v->limit();
    v->setLimit(0);
    write();
    v->setLimit(limit);
}

}  // namespace lumaro::ui::qt
