/*
 * Implements the in-memory controls declared alongside. Each getter and setter takes the control's
 * own m_mutex, then asks alive(), and returns an empty value or ignores the write while the window
 * is closed. The designed texts and items given to the constructors are kept apart from the live
 * ones and copied in only by reset(), so a control shows its design only after reset() has run.
 * The user... methods change state under the lock and raise their event only after the lock is
 * released, so a handler may call back into the same control. Typing and pasting into edit and
 * combo boxes share fittingPart for the input limit.
 */
#include "ui/headless/controls.h"

#include <algorithm>

#include "ui/input_limit.h"

namespace lumaro::ui::headless {

// --- Button

Button::Button(const AliveFlag& alive, Rect designed, std::string caption)
    : ControlImpl(alive, designed), m_designedCaption(std::move(caption)) {}

// While the window is closed the stored caption is kept but reads as empty, and setCaption below
// ignores writes in the same state.
std::string Button::caption() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_caption : std::string();
}

void Button::setCaption(const std::string& caption) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_caption = caption;
    }
}

// resetControl() runs before this control's m_mutex is taken, so the two mutexes are not held
// together here. The caption returns to the one given to the constructor, even while the window is
// closed.
void Button::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_caption = m_designedCaption;
}

// Only the enabled state is checked here. The event is raised on the calling thread with no mutex
// of this control held.
void Button::userClick() {
    if (isEnabled()) {
        clicked.fire();
    }
}

// --- Label

Label::Label(const AliveFlag& alive, Rect designed, std::string text)
    : ControlImpl(alive, designed), m_designedText(std::move(text)) {}

std::string Label::text() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_text : std::string();
}

void Label::setText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_text = text;
    }
}

void Label::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_text = m_designedText;
}

// --- EditBox

EditBox::EditBox(const AliveFlag& alive, Rect designed, bool multiLine, std::string text, int limit)
    : ControlImpl(alive, designed),
      m_multiLine(multiLine),
      m_designedText(std::move(text)),
      m_designedLimit(limit),
      m_limit(limit) {}

std::string EditBox::text() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_text : std::string();
}

void EditBox::setText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_text = text;
    }
}

// This is a program write, not user input, so the input limit is not applied and the text may grow
// past m_limit.
void EditBox::appendAtEnd(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_text += text;
    }
}

// A result of 0 means either no limit or a closed window.
int EditBox::inputLimit() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_limit : 0;
}

// Negative limits are stored as 0, which fittingPart reads as no limit; for example,
// setInputLimit(-3) lets text of any length through.
void EditBox::setInputLimit(int bytes) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_limit = std::max(bytes, 0);
    }
}

// Both text and limit return to their designed values, which undoes any setInputLimit call.
void EditBox::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_text = m_designedText;
    m_limit = m_designedLimit;
}

// What of `typed` goes in after `current` within `limit` bytes. Typing offers one character at
// a time, and each that does not fit is refused while later, shorter ones may still go in; a
// paste is one insertion that keeps its leading part that fits.
static std::string fittingPart(const std::string& current, const std::string& typed, int limit,
                               bool oneInsertion) {
    // A limit of zero or below means unlimited, so all of typed goes in.
    if (limit <= 0) {
        return typed;
    }
    // This is the number of bytes still free; for limit 5 and current "abc" it is 2. Text already
    // at or over the limit takes nothing.
    const int room = limit - static_cast<int>(current.size());
    if (room <= 0) {
        return {};
    }
    if (oneInsertion) {
        // A paste hands the whole of typed to cutToInputLimit with the room that is left.
        return cutToInputLimit(typed, room);
    }
    std::string kept;
    // Walks typed one character at a time, with gbCharLength giving the byte length of the
    // character at at. Each character is kept only if it fits beside what is already kept. With
    // room 2 and characters of 3, 1 and 1 bytes, the first is refused and the other two go in,
    // filling both bytes.
    for (std::size_t at = 0; at < typed.size();) {
        const auto length =
            static_cast<std::size_t>(gbCharLength(std::string_view(typed).substr(at)));
        if (static_cast<int>(kept.size() + length) <= room) {
            kept.append(typed, at, length);
        }
        at += length;
    }
    return kept;
}

std::string EditBox::userType(const std::string& text) {
    return userInsert(text, false);
}

std::string EditBox::userPaste(const std::string& text) {
    return userInsert(text, true);
}

// Runs under m_mutex so the room check and the append see the same m_text. Returns exactly the
// bytes appended, which is empty when the window is closed or when nothing fit.
std::string EditBox::userInsert(const std::string& text, bool oneInsertion) {
    std::lock_guard lock(m_mutex);
    if (!alive()) {
        return {};
    }
    std::string typed = fittingPart(m_text, text, m_limit, oneInsertion);
    m_text += typed;
    return typed;
}

// Checks only alive, not enabled, before raising enterPressed.
void EditBox::userPressEnter() {
    if (alive()) {
        enterPressed.fire();
    }
}

// --- ComboBox

ComboBox::ComboBox(const AliveFlag& alive, Rect designed, int limit)
    : ControlImpl(alive, designed), m_designedLimit(limit), m_limit(limit) {}

// The designed items are not copied into m_items here; only reset() copies them and selects the
// first. The input limit stays 0, meaning no limit.
ComboBox::ComboBox(const AliveFlag& alive, Rect designed, std::vector<std::string> designedItems)
    : ControlImpl(alive, designed),
      m_designedLimit(0),
      m_designedItems(std::move(designedItems)),
      m_limit(0) {}

std::string ComboBox::text() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_text : std::string();
}

void ComboBox::setText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_text = text;
    }
}

int ComboBox::itemCount() const {
    std::lock_guard lock(m_mutex);
    return alive() ? static_cast<int>(m_items.size()) : 0;
}

std::string ComboBox::itemText(int index) const {
    std::lock_guard lock(m_mutex);
    if (!alive() || index < 0 || index >= static_cast<int>(m_items.size())) {
        return {};
    }
    return m_items[static_cast<std::size_t>(index)];
}

int ComboBox::addItem(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (!alive()) {
        return -1;
    }
    m_items.push_back(text);
    return static_cast<int>(m_items.size()) - 1;
}

// Out-of-range indices and a closed window leave the list untouched. For example, with item 3
// selected, removing item 1 leaves item 2 selected.
void ComboBox::removeItem(int index) {
    std::lock_guard lock(m_mutex);
    if (!alive() || index < 0 || index >= static_cast<int>(m_items.size())) {
        return;
    }
    m_items.erase(m_items.begin() + index);
    // The selected item itself goes away: nothing stays selected (the text stays). A selection
    // after it moves up with its item.
    if (m_selected == index) {
        m_selected = -1;
    } else if (m_selected > index) {
        --m_selected;
    }
}

// The edit text is left as it was; only the items and the selection go.
void ComboBox::clearItems() {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_items.clear();
        m_selected = -1;
    }
}

int ComboBox::selectedIndex() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_selected : -1;
}

// Any index outside the list, including -1, deselects and also empties the text, whereas
// removeItem keeps the text.
void ComboBox::setSelectedIndex(int index) {
    std::lock_guard lock(m_mutex);
    if (!alive()) {
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        m_selected = -1;
        m_text.clear();
        return;
    }
    m_selected = index;
    m_text = m_items[static_cast<std::size_t>(index)];
}

int ComboBox::inputLimit() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_limit : 0;
}

void ComboBox::setInputLimit(int bytes) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_limit = std::max(bytes, 0);
    }
}

// With designed items "a" and "b", this leaves item 0 selected and the text "a". A box built with
// a limit has no designed items, so it ends with nothing selected and empty text.
void ComboBox::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_items = m_designedItems;
    m_selected = m_items.empty() ? -1 : 0;
    m_text = m_items.empty() ? std::string() : m_items.front();
    m_limit = m_designedLimit;
}

// State is changed in an inner scope so m_mutex is released before itemPicked fires. A handler
// that calls text() or selectedIndex() then sees the picked item without blocking on the
// non-recursive mutex.
void ComboBox::userPick(int index) {
    {
        std::lock_guard lock(m_mutex);
        if (!alive() || index < 0 || index >= static_cast<int>(m_items.size())) {
            return;
        }
        m_selected = index;
        m_text = m_items[static_cast<std::size_t>(index)];
    }
    itemPicked.fire(index);
}

std::string ComboBox::userType(const std::string& text) {
    return userInsert(text, false);
}

std::string ComboBox::userPaste(const std::string& text) {
    return userInsert(text, true);
}

std::string ComboBox::userInsert(const std::string& text, bool oneInsertion) {
    std::lock_guard lock(m_mutex);
    if (!alive()) {
        return {};
    }
    // Every method above keeps m_selected within m_items or at -1, so it can index the list here.
    // For example, with item "red" selected, typing "s" gives "reds" and clears the selection.
    std::string typed = fittingPart(m_text, text, m_limit, oneInsertion);
    m_text += typed;
    // Typed text that no longer names the selected item leaves nothing selected.
    if (m_selected >= 0 && m_text != m_items[static_cast<std::size_t>(m_selected)]) {
        m_selected = -1;
    }
    return typed;
}

void ComboBox::userPressEnter() {
    if (alive()) {
        enterPressed.fire();
    }
}

// --- StatusBar

StatusBar::StatusBar(const AliveFlag& alive, Rect designed, std::vector<int> partWidths)
    : ControlImpl(alive, designed),
      m_widths(std::move(partWidths)),
      m_texts(m_widths.size()),
      m_history(m_widths.size()) {}

// The part count comes from the widths given at construction. Texts and histories were sized to
// match, so one bounds check covers all three vectors.
int StatusBar::partCount() const {
    return alive() ? static_cast<int>(m_widths.size()) : 0;
}

int StatusBar::partWidth(int part) const {
    if (!alive() || part < 0 || part >= static_cast<int>(m_widths.size())) {
        return 0;
    }
    return m_widths[static_cast<std::size_t>(part)];
}

std::string StatusBar::partText(int part) const {
    std::lock_guard lock(m_mutex);
    if (!alive() || part < 0 || part >= static_cast<int>(m_texts.size())) {
        return {};
    }
    return m_texts[static_cast<std::size_t>(part)];
}

// Every write, even one that repeats the current text, is appended to the part's history. Once the
// history holds more than kHistoryLength entries the oldest is dropped, so at most 1000 remain.
void StatusBar::setPartText(int part, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (!alive() || part < 0 || part >= static_cast<int>(m_texts.size())) {
        return;
    }
    m_texts[static_cast<std::size_t>(part)] = text;
    std::deque<std::string>& history = m_history[static_cast<std::size_t>(part)];
    history.push_back(text);
    if (history.size() > kHistoryLength) {
        history.pop_front();
    }
}

// There is no alive check here, so the history stays readable after the window closes, until
// reset() clears it.
std::vector<std::string> StatusBar::partHistory(int part) const {
    std::lock_guard lock(m_mutex);
    if (part < 0 || part >= static_cast<int>(m_history.size())) {
        return {};
    }
    const std::deque<std::string>& history = m_history[static_cast<std::size_t>(part)];
    return {history.begin(), history.end()};
}

// Texts and histories are emptied; the part widths stay.
void StatusBar::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    std::fill(m_texts.begin(), m_texts.end(), std::string());
    for (std::deque<std::string>& history : m_history) {
        history.clear();
    }
}

// --- ProgressBar

ProgressBar::ProgressBar(const AliveFlag& alive, Rect designed, int minimum, int maximum)
    : ControlImpl(alive, designed), m_minimum(minimum), m_maximum(maximum) {}

int ProgressBar::position() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_position : 0;
}

// The stored position is clamped to 0..kMaxStoredPosition, not to the bar's range, so a value
// outside minimum..maximum is stored as given.
void ProgressBar::setPosition(int position) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_position = std::clamp(position, 0, kMaxStoredPosition);
    }
}

// Clamps the stored value into the range for drawing: with minimum 10 and maximum 100, a stored 5
// shows as 10 and a stored 250 as 100. A closed window reads position 0, which also goes through
// the clamp. std::clamp needs m_minimum not above m_maximum.
int ProgressBar::displayedPosition() const {
    return std::clamp(position(), m_minimum, m_maximum);
}

void ProgressBar::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_position = 0;
}

// --- Timer

int Timer::period() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_period : 0;
}

// Negative periods count as 0, which stops the timer without counting a start, and writing the
// current period returns early. Writing 100, 100, 0, 100 and then 200 gives start counts 1, 1, 1,
// 2 and 3.
void Timer::setPeriod(int milliseconds) {
    std::lock_guard lock(m_mutex);
    if (!m_alive.load()) {
        return;
    }
    const int period = std::max(milliseconds, 0);
    if (period == m_period) {
        return;
    }
    m_period = period;
    if (period > 0) {
        ++m_starts;
    }
}

// There is no alive check, so tests can read the count after the window closes.
int Timer::startCount() const {
    std::lock_guard lock(m_mutex);
    return m_starts;
}

void Timer::reset() {
    std::lock_guard lock(m_mutex);
    m_period = 0;
    m_starts = 0;
}

// period() releases the mutex before tick fires, and a closed window reads period 0, so it raises
// no tick.
bool Timer::elapse() {
    if (period() <= 0) {
        return false;
    }
    tick.fire();
    return true;
}

// --- MenuItem

MenuItem::MenuItem(const AliveFlag& alive, std::string text, std::string shortcut, bool checkable)
    : m_alive(alive),
      m_text(std::move(text)),
      m_shortcut(std::move(shortcut)),
      m_checkable(checkable) {}

// Text and shortcut are set only by the constructor, so these reads take no lock.
std::string MenuItem::text() const {
    return m_alive.load() ? m_text : std::string();
}

std::string MenuItem::shortcut() const {
    return m_alive.load() ? m_shortcut : std::string();
}

bool MenuItem::isChecked() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() && m_checked;
}

// Checks on a non-checkable item are ignored, so isChecked stays false for it.
void MenuItem::setChecked(bool checked) {
    std::lock_guard lock(m_mutex);
    if (m_alive.load() && m_checkable) {
        m_checked = checked;
    }
}

bool MenuItem::isEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() && m_enabled;
}

void MenuItem::setEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    if (m_alive.load()) {
        m_enabled = enabled;
    }
}

// There is no alive check, so reset works while the window is closed.
void MenuItem::reset() {
    std::lock_guard lock(m_mutex);
    m_checked = false;
    m_enabled = true;
}

void MenuItem::userChoose() {
    if (isEnabled()) {
        triggered.fire();
    }
}

// --- Menu

Menu::Menu(const AliveFlag& alive, std::string title, std::vector<MenuItem*> entries)
    : m_alive(alive), m_title(std::move(title)), m_entries(std::move(entries)) {}

std::string Menu::title() const {
    return m_alive.load() ? m_title : std::string();
}

// Returns the stored pointers converted to the interface type; the items themselves are not
// copied.
std::vector<ui::MenuItem*> Menu::entries() const {
    if (!m_alive.load()) {
        return {};
    }
    return {m_entries.begin(), m_entries.end()};
}

// The pop-up counts only while the window is open; each one increments the count and records its
// position.
void Menu::popup(int x, int y) {
    std::lock_guard lock(m_mutex);
    if (m_alive.load()) {
        ++m_popups;
        m_x = x;
        m_y = y;
    }
}

// These counters ignore alive, so tests can read them after the window closes.
int Menu::popupCount() const {
    std::lock_guard lock(m_mutex);
    return m_popups;
}

int Menu::lastPopupX() const {
    std::lock_guard lock(m_mutex);
    return m_x;
}

int Menu::lastPopupY() const {
    std::lock_guard lock(m_mutex);
    return m_y;
}

// --- Toolbar

Toolbar::Toolbar(const AliveFlag& alive, Rect designed, std::vector<ToolButtonDesign> buttons,
                 std::vector<Image> pictures)
    : ControlImpl(alive, designed),
      m_buttons(std::move(buttons)),
      m_pictures(std::move(pictures)) {}

int Toolbar::buttonCount() const {
    return alive() ? static_cast<int>(m_buttons.size()) : 0;
}

// A button whose picture index is negative is a separator.
bool Toolbar::isSeparator(int number) const {
    return alive() && number >= 0 && number < static_cast<int>(m_buttons.size()) &&
           m_buttons[static_cast<std::size_t>(number)].picture < 0;
}

std::string Toolbar::hint(int number) const {
    if (!alive() || number < 0 || number >= static_cast<int>(m_buttons.size())) {
        return {};
    }
    return m_buttons[static_cast<std::size_t>(number)].hint;
}

int Toolbar::pictureIndex(int number) const {
    if (!alive() || number < 0 || number >= static_cast<int>(m_buttons.size())) {
        return -1;
    }
    return m_buttons[static_cast<std::size_t>(number)].picture;
}

int Toolbar::pictureCount() const {
    return alive() ? static_cast<int>(m_pictures.size()) : 0;
}

Image Toolbar::picture(int pictureIndex) const {
    if (!alive() || pictureIndex < 0 || pictureIndex >= static_cast<int>(m_pictures.size())) {
        return {};
    }
    return m_pictures[static_cast<std::size_t>(pictureIndex)];
}

// Buttons and pictures are fixed at construction, so only the shared control state is reset.
void Toolbar::reset() {
    resetControl();
}

// A closed window, an out-of-range number or a separator raises nothing; clicked carries the
// button number.
void Toolbar::userClick(int number) {
    if (!alive() || number < 0 || number >= buttonCount() || isSeparator(number)) {
        return;
    }
    clicked.fire(number);
}

// --- DropTarget

void DropTarget::registerArea(ListView& area) {
    // Only the address of area is stored, not a copy, so the view must outlive its registration;
    // reset() forgets it.
    std::lock_guard lock(m_mutex);
    if (m_alive.load()) {
        m_area = &area;
    }
}

bool DropTarget::isRegistered() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() && m_area != nullptr;
}

ListView* DropTarget::area() const {
    std::lock_guard lock(m_mutex);
    return m_alive.load() ? m_area : nullptr;
}

void DropTarget::reset() {
    std::lock_guard lock(m_mutex);
    m_area = nullptr;
}

// isRegistered releases the mutex before filesDropped fires with the paths passed through
// unchanged.
void DropTarget::userDrop(const std::vector<std::string>& paths) {
    if (isRegistered()) {
        filesDropped.fire(paths);
    }
}

}  // namespace lumaro::ui::headless
