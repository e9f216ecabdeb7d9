/*
 * Wraps Qt widgets as the window layer's controls. Each create builds the widget, places it at a
 * fixed rectangle and turns Qt signals into the wrapper's events: clicked, enterPressed,
 * itemPicked, tick, triggered and filesDropped. Every getter and setter runs its body through call
 * and checks the widget first, so before create it returns an empty string, 0 or -1, and writes do
 * nothing. Edit fields carry a GbLimitValidator. Combo box changes made by the program run under
 * QSignalBlocker and keep selection and edit text in step.
 */
#include "ui/qt/controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

#include "ui/qt/accessibility.h"
#include "ui/qt/artwork.h"
#include "ui/qt/gb_limit_validator.h"
#include "ui/qt/list_view.h"
#include "ui/qt/text_bridge.h"
#include "ui/qt/typed_combo_box.h"

namespace lumaro::ui::qt {

namespace {

// Fixed geometry in parent coordinates; nothing here uses Qt layouts.
void place(QWidget* w, Rect r) {
    w->setGeometry(r.left, r.top, r.width, r.height);
}

// Finds the GbLimitValidator that create parents to the widget itself; searching direct children
// only keeps objects deeper in the widget out. A null owner or no validator gives nullptr, which
// callers turn into a limit of 0.
GbLimitValidator* limitValidatorOf(QObject* owner) {
    return owner ? owner->findChild<GbLimitValidator*>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// The log holds CR LF on the system's side and plain line breaks in the widget.
QString logToWidget(const std::string& gb) {
    // Only the pair is replaced: "a\r\nb" becomes "a\nb", and a lone CR stays as it is.
    QString s = toQString(gb);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string widgetToLog(const QString& s) {
    // Reverses logToWidget for text read back, so "a\nb" in the widget becomes "a\r\nb".
    QString copy = s;
    copy.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return fromQString(copy);
}

// Watches a list view's viewport for files dragged from the desktop.
class DropFilter : public QObject {
public:
    // Parented to the viewport it watches, so Qt deletes it with the viewport. It keeps a
    // reference to the target, which has to outlive it.
    DropFilter(QObject* parent, ui::DropTarget& target) : QObject(parent), m_target(target) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* e = static_cast<QDropEvent*>(event);
                // Accepting only drags that carry URLs, and returning true, keeps the list view's
                // own drag handling out. Other drags return false and go on to the widget.
                if (e->mimeData()->hasUrls()) {
                    e->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                // Only local-file URLs become paths; others are passed over. The drop is accepted
                // even when no path results, and filesDropped fires only with at least one path.
                std::vector<std::string> paths;
                for (const QUrl& url : e->mimeData()->urls()) {
                    if (url.isLocalFile()) {
                        paths.push_back(fromQString(url.toLocalFile()));
                    }
                }
                e->acceptProposedAction();
                if (!paths.empty()) {
                    m_target.filesDropped.fire(paths);
                }
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    ui::DropTarget& m_target;
};

}  // namespace

// --- Button

void Button::create(QWidget* parent, const char* caption, Rect r) {
    setWidget(new QPushButton(toQString(caption), parent));
    place(m_widget, r);
    // Enter clicks a button that has the focus, as Space does, in every window.
    m_widget->setAutoDefault(true);
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    // The lambda still holds this, so the wrapper has to live as long as its widget.
    QObject::connect(m_widget, &QPushButton::clicked, m_widget, [this] { clicked.fire(); });
}

std::string Button::caption() const {
    return call([this] { return m_widget ? fromQString(m_widget->text()) : std::string(); });
}

void Button::setCaption(const std::string& caption) {
    call([this, &caption] {
        if (m_widget) {
            m_widget->setText(toQString(caption));
        }
    });
}

// --- Label

void Label::create(QWidget* parent, const char* text, Rect r) {
    setWidget(new QLabel(toQString(text), parent));
    place(m_widget, r);
}

std::string Label::text() const {
    return call([this] { return m_widget ? fromQString(m_widget->text()) : std::string(); });
}

void Label::setText(const std::string& text) {
    call([this, &text] {
        if (m_widget) {
            m_widget->setText(toQString(text));
        }
    });
}

// --- LineEdit

void LineEdit::create(QWidget* parent, const char* text, Rect r, int limit) {
    setWidget(new QLineEdit(toQString(text), parent));
    place(m_widget, r);
    // The validator is a child of the widget, where limitValidatorOf finds it again; limit is
    // handed to it as given.
    m_widget->setValidator(new GbLimitValidator(limit, m_widget));
    // Qt raises returnPressed only when the validator accepts the current text.
    QObject::connect(m_widget, &QLineEdit::returnPressed, m_widget,
                     [this] { enterPressed.fire(); });
}

std::string LineEdit::text() const {
    return call([this] { return m_widget ? fromQString(m_widget->text()) : std::string(); });
}

void LineEdit::setText(const std::string& text) {
    call([this, &text] {
        if (m_widget) {
            // Text set by the program goes through GbLimitValidator::withoutLimit, as every
            // program write to a limited control in this file does.
            GbLimitValidator::withoutLimit(m_widget, [&] { m_widget->setText(toQString(text)); });
        }
    });
}

void LineEdit::appendAtEnd(const std::string& text) {
    call([this, &text] {
        if (m_widget) {
            GbLimitValidator::withoutLimit(
                m_widget, [&] { m_widget->setText(m_widget->text() + toQString(text)); });
            m_widget->end(false);
        }
    });
}

int LineEdit::inputLimit() const {
    return call([this] {
        auto* v = limitValidatorOf(m_widget);
        return v ? v->limit() : 0;
    });
}

void LineEdit::setInputLimit(int bytes) {
    call([this, bytes] {
        if (auto* v = limitValidatorOf(m_widget)) {
            // A negative limit becomes 0. Before create, or with no validator, nothing changes.
            v->setLimit(std::max(bytes, 0));
        }
    });
}

// --- LogEdit

void LogEdit::create(QWidget* parent, Rect r, Color background) {
    setWidget(new QPlainTextEdit(parent));
    place(m_widget, r);
    m_widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus on, as in every other control; the log never takes a tab character.
    m_widget->setTabChangesFocus(true);
    // A scroll bar that is always shown keeps the text width fixed, so wrapping does not shift
    // when the log grows past one screen. With wrapping at the widget width, there is nothing to
    // scroll sideways.
    m_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = m_widget->palette();
    // Base is the palette role Qt fills text areas with, so this sets the log's background.
    pal.setColor(QPalette::Base, QColor(background.red, background.green, background.blue));
    m_widget->setPalette(pal);
    m_limit = 0;
}

std::string LogEdit::text() const {
    return call([this] { return m_widget ? widgetToLog(m_widget->toPlainText()) : std::string(); });
}

void LogEdit::setText(const std::string& text) {
    call([this, &text] {
        if (m_widget) {
            // Replaces the whole content; setPlainText also clears the widget's undo history.
            m_widget->setPlainText(logToWidget(text));
        }
    });
}

void LogEdit::appendAtEnd(const std::string& text) {
    call([this, &text] {
        if (!m_widget) {
            return;
        }
        // Empty selection at the end, caret into view, then replace the selection.
        QTextCursor cursor = m_widget->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_widget->setTextCursor(cursor);
        m_widget->ensureCursorVisible();
        m_widget->insertPlainText(logToWidget(text));
        // The second call keeps the newly inserted end of the text in view after insertion moves
        // the caret.
        m_widget->ensureCursorVisible();
    });
}

int LogEdit::inputLimit() const {
    return call([this] { return m_widget ? m_limit : 0; });
}

void LogEdit::setInputLimit(int bytes) {
    // The log takes the platform's maximum; the value is kept for reading back only.
    call([this, bytes] {
        if (m_widget) {
            m_limit = std::max(bytes, 0);
        }
    });
}

// --- ComboBox

void ComboBox::create(QWidget* parent, Rect r, int limit) {
    // TypedComboBox gets two callbacks: one raises enterPressed, the other raises itemPicked with
    // the index it is given.
    setWidget(new TypedComboBox(
        parent, [this] { enterPressed.fire(); }, [this](int index) { itemPicked.fire(index); }));
    place(m_widget, r);
    // QComboBox passes the validator to its line edit, while the validator's parent is the box
    // itself, where limitValidatorOf looks.
    m_widget->setValidator(new GbLimitValidator(limit, m_widget));
    m_widget->setCurrentIndex(-1);
    // Text the user types no longer names the selected item: nothing stays selected, as in the
    // platform's combo boxes (Qt would keep the old selection).
    QObject::connect(
        m_widget->lineEdit(), &QLineEdit::textEdited, m_widget, [this](const QString& typed) {
            QComboBox* box = m_widget;
            // Example: with "alpha" selected, typing "alphab" clears the selection.
            // setCurrentIndex(-1) can change the edit text, so "alphab" and the caret position are
            // put back, with the box's signals blocked throughout.
            if (box->currentIndex() >= 0 && typed != box->itemText(box->currentIndex())) {
                const int cursor = box->lineEdit()->cursorPosition();
                QSignalBlocker block(box);
                box->setCurrentIndex(-1);
                box->setEditText(typed);
                box->lineEdit()->setCursorPosition(cursor);
            }
        });
}

void ComboBox::createList(QWidget* parent, Rect r, const std::vector<std::string>& items) {
    auto* box = new QComboBox(parent);
    markListComboBox(box);
    for (const std::string& item : items) {
        box->addItem(toQString(item));
    }
    // An empty list starts with nothing selected, otherwise with the first item. This box gets no
    // validator, so its inputLimit is 0.
    box->setCurrentIndex(items.empty() ? -1 : 0);
    // A pick with the mouse or the keys; selecting from the program raises nothing.
    QObject::connect(box, &QComboBox::activated, box,
                     [this](int index) { itemPicked.fire(index); });
    setWidget(box);
    place(m_widget, r);
}

std::string ComboBox::text() const {
    return call([this] { return m_widget ? fromQString(m_widget->currentText()) : std::string(); });
}

void ComboBox::setText(const std::string& text) {
    call([this, &text] {
        // A non-editable box selects the item whose text matches exactly, or nothing when none
        // does. An editable box only has its edit text set.
        if (m_widget && !m_widget->isEditable()) {
            QSignalBlocker block(m_widget);
            m_widget->setCurrentIndex(m_widget->findText(toQString(text)));
        } else if (m_widget) {
            GbLimitValidator::withoutLimit(m_widget,
                                           [&] { m_widget->setEditText(toQString(text)); });
        }
    });
}

int ComboBox::itemCount() const {
    return call([this] { return m_widget ? m_widget->count() : 0; });
}

std::string ComboBox::itemText(int index) const {
    return call([this, index] {
        if (!m_widget || index < 0 || index >= m_widget->count()) {
            return std::string();
        }
        return fromQString(m_widget->itemText(index));
    });
}

int ComboBox::addItem(const std::string& text) {
    return call([this, &text] {
        if (!m_widget) {
            return -1;
        }
        // Adding to an empty list would make Qt select the new item; keep selection and text.
        const int selected = m_widget->currentIndex();
        const QString current = m_widget->currentText();
        QSignalBlocker block(m_widget);
        m_widget->addItem(toQString(text));
        // Example: an empty box showing typed "ftp" gets its first item and Qt selects it; the old
        // index -1 and the text "ftp" are put back. The new item's index, count - 1, is returned.
        if (m_widget->currentIndex() != selected) {
            GbLimitValidator::withoutLimit(m_widget, [&] {
                m_widget->setCurrentIndex(selected);
                m_widget->setEditText(current);
            });
        }
        return m_widget->count() - 1;
    });
}

void ComboBox::removeItem(int index) {
    call([this, index] {
        if (!m_widget || index < 0 || index >= m_widget->count()) {
            return;
        }
        const int selected = m_widget->currentIndex();
        const QString current = m_widget->currentText();
        QSignalBlocker block(m_widget);
        // Where the selection ends up, with item 3 selected: removing 1 gives 2, removing 5 leaves
        // 3, and removing 3 itself gives -1 and keeps the text that was showing.
        const int after = selected == index ? -1 : (selected > index ? selected - 1 : selected);
        GbLimitValidator::withoutLimit(m_widget, [&] {
            m_widget->removeItem(index);
            m_widget->setCurrentIndex(after);
            m_widget->setEditText(after >= 0 ? m_widget->itemText(after) : current);
        });
    });
}

void ComboBox::clearItems() {
    call([this] {
        if (!m_widget) {
            return;
        }
        // Items go and nothing stays selected; the edit text from before clear() is shown again.
        const QString current = m_widget->currentText();
        QSignalBlocker block(m_widget);
        GbLimitValidator::withoutLimit(m_widget, [&] {
            m_widget->clear();
            m_widget->setEditText(current);
        });
    });
}

int ComboBox::selectedIndex() const {
    return call([this] { return m_widget ? m_widget->currentIndex() : -1; });
}

void ComboBox::setSelectedIndex(int index) {
    call([this, index] {
        if (!m_widget) {
            return;
        }
        QSignalBlocker block(m_widget);
        GbLimitValidator::withoutLimit(m_widget, [&] {
            // An index out of range, such as -1, selects nothing and empties the edit text. A
            // valid index selects that item and shows its text, and no signal reaches listeners
            // either way.
            if (index < 0 || index >= m_widget->count()) {
                m_widget->setCurrentIndex(-1);
                m_widget->setEditText(QString());
            } else {
                m_widget->setCurrentIndex(index);
                m_widget->setEditText(m_widget->itemText(index));
            }
        });
    });
}

int ComboBox::inputLimit() const {
    return call([this] {
        auto* v = m_widget ? limitValidatorOf(m_widget) : nullptr;
        return v ? v->limit() : 0;
    });
}

void ComboBox::setInputLimit(int bytes) {
    call([this, bytes] {
        if (auto* v = m_widget ? limitValidatorOf(m_widget) : nullptr) {
            v->setLimit(std::max(bytes, 0));
        }
    });
}

// --- StatusBar

void StatusBar::create(QWidget* parent, const std::vector<int>& partWidths,
                       const std::vector<QString>& partNames) {
    setWidget(new QStatusBar(parent));
    m_widget->setSizeGripEnabled(false);
    m_parts.clear();
    // One sunken label is made per width, in order. Names pair with widths by position, and a part
    // without a name gets none. addWidget hands each label to the status bar, and m_parts keeps it
    // for the index-based calls below.
    for (std::size_t i = 0; i < partWidths.size(); ++i) {
        auto* part = new QLabel;
        if (i < partNames.size()) {
            markStatusPart(part, partNames[i]);
        }
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        part->setFixedWidth(partWidths[i]);
        m_widget->addWidget(part);
        m_parts.emplace_back(part);
    }
}

int StatusBar::partCount() const {
    return call([this] { return m_widget ? static_cast<int>(m_parts.size()) : 0; });
}

int StatusBar::partWidth(int part) const {
    return call([this, part] {
        if (!m_widget || part < 0 || part >= static_cast<int>(m_parts.size()) ||
            !m_parts[static_cast<std::size_t>(part)]) {
            return 0;
        }
        // Reports the label's current width in pixels; a part index out of range gives 0.
        return m_parts[static_cast<std::size_t>(part)]->width();
    });
}

std::string StatusBar::partText(int part) const {
    return call([this, part] {
        if (!m_widget || part < 0 || part >= static_cast<int>(m_parts.size()) ||
            !m_parts[static_cast<std::size_t>(part)]) {
            return std::string();
        }
        return fromQString(m_parts[static_cast<std::size_t>(part)]->text());
    });
}

void StatusBar::setPartText(int part, const std::string& text) {
    call([this, part, &text] {
        if (!m_widget || part < 0 || part >= static_cast<int>(m_parts.size()) ||
            !m_parts[static_cast<std::size_t>(part)]) {
            return;
        }
        QLabel* label = m_parts[static_cast<std::size_t>(part)];
        label->setText(toQString(text));
        announceStatusPartText(label);
    });
}

// --- ProgressBar

void ProgressBar::create(QWidget* parent, Rect r, int minimum, int maximum) {
    setWidget(new QProgressBar(parent));
    place(m_widget, r);
    // The bar starts at its minimum with no percentage text, while the stored position starts at
    // 0.
    m_widget->setRange(minimum, maximum);
    m_widget->setValue(minimum);
    m_widget->setTextVisible(false);
    m_position = 0;
}

int ProgressBar::minimum() const {
    return call([this] { return m_widget ? m_widget->minimum() : 0; });
}

int ProgressBar::maximum() const {
    return call([this] { return m_widget ? m_widget->maximum() : 0; });
}

int ProgressBar::position() const {
    return call([this] { return m_widget ? m_position : 0; });
}

void ProgressBar::setPosition(int position) {
    call([this, position] {
        if (!m_widget) {
            return;
        }
        // The stored position is clamped to 0..kMaxStoredPosition and read back by position(); the
        // bar shows it clamped to its own range. With range 0..100, setPosition(150) stores 150 if
        // kMaxStoredPosition allows and shows 100; setPosition(-5) stores and shows 0.
        m_position = std::clamp(position, 0, kMaxStoredPosition);
        m_widget->setValue(std::clamp(m_position, m_widget->minimum(), m_widget->maximum()));
    });
}

// --- Timer

void Timer::create(QObject* owner) {
    // The timer is owned by owner and starts stopped; a period of 0 stands for stopped.
    m_timer = new QTimer(owner);
    attachTo(m_timer);
    m_period = 0;
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { tick.fire(); });
}

int Timer::period() const {
    return call([this] { return m_timer ? m_period : 0; });
}

void Timer::setPeriod(int milliseconds) {
    call([this, milliseconds] {
        const int period = std::max(milliseconds, 0);
        // A negative period counts as 0, which stops the timer. Setting the period it already has
        // does nothing, so the countdown is not restarted. A new positive period restarts it from
        // zero.
        if (!m_timer || period == m_period) {
            return;
        }
        m_period = period;
        if (period > 0) {
            m_timer->start(period);
        } else {
            m_timer->stop();
        }
    });
}

// --- MenuItem

void MenuItem::create(QMenu* menu, const char* text, const char* shortcut, bool checkable) {
    m_action = menu->addAction(toQString(text));
    attachTo(m_action);
    m_action->setCheckable(checkable);
    // A null or empty shortcut adds none. ApplicationShortcut lets the keys work while any window
    // of the program is active, not only the menu's.
    if (shortcut != nullptr && *shortcut != '\0') {
        m_action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        m_action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // A checkable QAction flips its own mark before it reports the choice; the mark belongs to
    // the handlers (they may flip it, or not), so the flip is undone first.
    QObject::connect(m_action, &QAction::triggered, m_action, [this](bool checkedNow) {
        if (m_action && m_action->isCheckable()) {
            QSignalBlocker quiet(m_action);
            // Example: clicking an unchecked item makes Qt check it and pass true. The item is set
            // back to unchecked with its signals blocked, so handlers see the state from before
            // the click.
            m_action->setChecked(!checkedNow);
        }
        triggered.fire();
    });
}

std::string MenuItem::text() const {
    return call([this] { return m_action ? fromQString(m_action->text()) : std::string(); });
}

std::string MenuItem::shortcut() const {
    return call([this] {
        // PortableText gives the shortcut in Qt's platform-neutral form, such as "Ctrl+S".
        return m_action ? fromQString(m_action->shortcut().toString(QKeySequence::PortableText))
                        : std::string();
    });
}

bool MenuItem::isCheckable() const {
    return call([this] { return m_action && m_action->isCheckable(); });
}

bool MenuItem::isChecked() const {
    return call([this] { return m_action && m_action->isChecked(); });
}

void MenuItem::setChecked(bool checked) {
    call([this, checked] {
        if (m_action) {
            m_action->setChecked(checked);
        }
    });
}

bool MenuItem::isEnabled() const {
    return call([this] { return m_action && m_action->isEnabled(); });
}

void MenuItem::setEnabled(bool enabled) {
    call([this, enabled] {
        if (m_action) {
            m_action->setEnabled(enabled);
        }
    });
}

// --- Menu

void Menu::create(QWidget* parent, const char* title) {
    m_menu = new QMenu(toQString(title), parent);
    attachTo(m_menu);
}

std::string Menu::title() const {
    return call([this] { return m_menu ? fromQString(m_menu->title()) : std::string(); });
}

std::vector<ui::MenuItem*> Menu::entries() const {
    return call([this] {
        std::vector<ui::MenuItem*> out;
        if (!m_menu) {
            return out;
        }
        // m_layout lists the menu's entries in order as indexes into m_items; a negative index
        // stands for a separator and comes back as nullptr.
        for (int i : m_layout) {
            out.push_back(i < 0 ? nullptr : m_items[static_cast<std::size_t>(i)]);
        }
        return out;
    });
}

void Menu::popup(int x, int y) {
    call([this, x, y] {
        if (m_menu) {
            m_menu->popup(QPoint(x, y));
        }
    });
}

// --- Toolbar

Toolbar::Toolbar(UiThread& ui, std::vector<ToolButtonDesign> buttons, std::vector<Image> pictures)
    : ControlWrapper(ui), m_buttons(std::move(buttons)), m_pictures(std::move(pictures)) {}

void Toolbar::create(QWidget* parent, Rect r) {
    setWidget(new QToolBar(parent));
    place(m_widget, r);
    m_widget->setMovable(false);
    m_widget->setFloatable(false);
    m_widget->setIconSize(QSize(24, 24));
    m_widget->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // m_actions runs parallel to m_buttons: one entry per button number, with nullptr at
    // separators, so a button number indexes both.
    m_actions.clear();
    for (std::size_t n = 0; n < m_buttons.size(); ++n) {
        const ToolButtonDesign& b = m_buttons[n];
        if (b.picture < 0) {
            m_widget->addSeparator();
            m_actions.emplace_back(nullptr);
            continue;
        }
        // A picture index that is not negative must lie inside m_pictures.
        const QPixmap pic =
            QPixmap::fromImage(toQImage(m_pictures[static_cast<std::size_t>(b.picture)]));
        QAction* a = m_widget->addAction(QIcon(pic), QString());
        a->setToolTip(toQString(b.hint));
        // The button shows only its picture; a screen reader reads the hint as its name.
        if (QWidget* button = m_widget->widgetForAction(a)) {
            button->setAccessibleName(toQString(b.hint));
        }
        const int number = static_cast<int>(n);
        // The number counts separators too. For buttons upload, download, separator and connect, a
        // click on connect fires 3.
        QObject::connect(a, &QAction::triggered, a, [this, number] { clicked.fire(number); });
        m_actions.emplace_back(a);
    }
}

int Toolbar::buttonCount() const {
    return call([this] { return m_widget ? static_cast<int>(m_buttons.size()) : 0; });
}

bool Toolbar::isSeparator(int number) const {
    return call([this, number] {
        return m_widget && number >= 0 && number < static_cast<int>(m_buttons.size()) &&
               m_buttons[static_cast<std::size_t>(number)].picture < 0;
    });
}

std::string Toolbar::hint(int number) const {
    return call([this, number] {
        // Read from the action's tool tip; separators and numbers out of range give an empty
        // string.
        QAction* a = action(number);
        return a ? fromQString(a->toolTip()) : std::string();
    });
}

int Toolbar::pictureIndex(int number) const {
    return call([this, number] {
        if (!m_widget || number < 0 || number >= static_cast<int>(m_buttons.size())) {
            return -1;
        }
        // For a separator the stored negative picture value comes back, so callers see a value
        // below 0 there as well as for numbers out of range.
        return m_buttons[static_cast<std::size_t>(number)].picture;
    });
}

int Toolbar::pictureCount() const {
    return call([this] { return m_widget ? static_cast<int>(m_pictures.size()) : 0; });
}

Image Toolbar::picture(int pictureIndex) const {
    return call([this, pictureIndex] {
        if (!m_widget || pictureIndex < 0 || pictureIndex >= static_cast<int>(m_pictures.size())) {
            return Image{};
        }
        return m_pictures[static_cast<std::size_t>(pictureIndex)];
    });
}

// Runs without call, since its only caller here, hint, is already inside call. Numbers out of
// range, and separators, give nullptr.
QAction* Toolbar::action(int number) const {
    if (!m_widget || number < 0 || number >= static_cast<int>(m_actions.size())) {
        return nullptr;
    }
    return m_actions[static_cast<std::size_t>(number)];
}

// --- DropTarget

void DropTarget::registerArea(ui::ListView& area) {
    // Only this layer's ListView with a widget attached can take drops; any other area is passed
    // over without effect.
    auto* list = dynamic_cast<ListView*>(&area);
    if (list == nullptr || !list->isAttached()) {
        return;
    }
    m_ui.call([this, list] {
        QWidget* viewport = list->viewportWidget();
        if (viewport == nullptr) {
            return;
        }
        // Both the viewport and the list widget accept drops. The filter on the viewport is
        // parented to it and handles the drag and drop events.
        viewport->setAcceptDrops(true);
        list->widget()->setAcceptDrops(true);
        viewport->installEventFilter(new DropFilter(viewport, *this));
        // m_area watches the viewport, so isRegistered turns false once the viewport is destroyed.
        m_area = viewport;
        attachTo(viewport);
    });
}

bool DropTarget::isRegistered() const {
    return call([this] { return !m_area.isNull(); });
}

}  // namespace lumaro::ui::qt
