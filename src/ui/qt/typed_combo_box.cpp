#include "ui/qt/typed_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace lumaro::ui::qt {

namespace {

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Keys that reach the line edit itself (an input method, a test) rather than the box that holds
// the focus for it: Enter is reported once and consumed there too.
class LineEditEnter : public QObject {
public:
    LineEditEnter(QObject* parent, std::function<void()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
            m_onEnter();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

}  // namespace

TypedComboBox::TypedComboBox(QWidget* parent, std::function<void()> onEnter,
                             std::function<void(int)> onPick)
    : QComboBox(parent), m_onEnter(std::move(onEnter)), m_onPick(std::move(onPick)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(new LineEditEnter(this, [this] { m_onEnter(); }));
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_quiet) {
            m_onPick(index);
        }
    });
}

void TypedComboBox::keyPressEvent(QKeyEvent* e) {
    if (isEnter(e)) {
        e->accept();
        m_onEnter();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TypedComboBox::focusOutEvent(QFocusEvent* e) {
    // Losing the focus finishes the edit, and Qt then selects an item equal to the text and
    // reports it as activated; the user picked nothing, so the selection goes back.
    const int selected = currentIndex();
    const QString text = currentText();
    m_quiet = true;
    QComboBox::focusOutEvent(e);
    m_quiet = false;
    if (currentIndex() != selected) {
        QSignalBlocker block(this);
        setCurrentIndex(selected);
        setEditText(text);
    }
}

void TypedComboBox::wheelEvent(QWheelEvent* e) {
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

}  // namespace lumaro::ui::qt
