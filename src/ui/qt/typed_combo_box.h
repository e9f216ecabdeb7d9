#pragma once
// TypedComboBox: an editable QComboBox that reports only what the user did on purpose, as the
// system's combo box contract asks:
// - Enter (either key) is reported once and consumed;
// - a pick is an item chosen from the drop-down list (mouse or keyboard) or with the arrow
//   keys; Qt's own activations when the box loses the focus, or when Enter is pressed, while the
//   typed text happens to equal an item, are not picks, and the selection stays as it was;
// - typed text stays as typed: there is no completion from the items;
// - the mouse wheel over a box without the focus does nothing (scrolling past it picks nothing).
// UI thread only.
#include <QComboBox>
#include <functional>

namespace lumaro::ui::qt {

class TypedComboBox : public QComboBox {
public:
    TypedComboBox(QWidget* parent, std::function<void()> onEnter, std::function<void(int)> onPick);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    std::function<void()> m_onEnter;
    std::function<void(int)> m_onPick;
    bool m_quiet = false;  // while Qt finishes an edit: its activations are not picks
};

}  // namespace lumaro::ui::qt
