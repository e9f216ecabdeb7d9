/*
 * Provides the in-memory list view, where every public getter and setter takes m_mutex, checks
 * alive() and then forwards to m_rows. m_rows holds rows, cells, icons, images, selection, current
 * row and sort order. Column titles come from the designs, while column widths live in m_widths,
 * which only reset() fills. The user... methods play mouse and keyboard input, and selection
 * changes run through userSelection, which raises selectionChanged once, after the lock is
 * released, only when the set of selected rows differs. Range selection keeps two pieces of state
 * between calls: m_anchor, the row a range starts from, and m_kept, the selection a range is added
 * to.
 */
#include "ui/headless/list_view.h"

#include <algorithm>

namespace lumaro::ui::headless {

// m_rows is built with the column count, but m_widths stays empty, so columnCount() is 0 until
// reset() has run.
ListView::ListView(const AliveFlag& alive, Rect designed, std::vector<ColumnDesign> columns,
                   std::vector<Image> designedImages)
    : ControlImpl(alive, designed),
      m_columns(std::move(columns)),
      m_designedImages(std::move(designedImages)),
      m_rows(static_cast<int>(m_columns.size())) {}

int ListView::columnCount() const {
    std::lock_guard lock(m_mutex);
    return alive() ? static_cast<int>(m_widths.size()) : 0;
}

std::string ListView::columnTitle(int column) const {
    std::lock_guard lock(m_mutex);
    return alive() && validColumn(column) ? m_columns[static_cast<std::size_t>(column)].title
                                          : std::string();
}

int ListView::columnWidth(int column) const {
    std::lock_guard lock(m_mutex);
    return alive() && validColumn(column) ? m_widths[static_cast<std::size_t>(column)] : 0;
}

void ListView::setColumnWidth(int column, int width) {
    std::lock_guard lock(m_mutex);
    if (alive() && validColumn(column)) {
        m_widths[static_cast<std::size_t>(column)] = std::max(width, 0);
    }
}

// Gives a rough width from the byte count, 7 per byte plus 12, so "Name" gives 40 and an empty
// string gives 12.
int ListView::textWidth(const std::string& text) {
    return static_cast<int>(text.size()) * 7 + 12;
}

// Takes the widest of the title and every cell in the column. With the title "Name" (40) and a
// longest cell of 10 bytes (82), the width becomes 82.
void ListView::autoSizeColumn(int column) {
    std::lock_guard lock(m_mutex);
    if (!alive() || !validColumn(column)) {
        return;
    }
    int widest = textWidth(m_columns[static_cast<std::size_t>(column)].title);
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        widest = std::max(widest, textWidth(m_rows.cellText(row, column)));
    }
    m_widths[static_cast<std::size_t>(column)] = widest;
}

int ListView::addRow(const std::string& caption, int iconIndex) {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.addRow(caption, iconIndex) : -1;
}

int ListView::insertRow(int row, const std::string& caption, int iconIndex) {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.insertRow(row, caption, iconIndex) : -1;
}

void ListView::removeRow(int row) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.removeRow(row);
    }
}

void ListView::clear() {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.clear();
    }
}

int ListView::rowCount() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.rowCount() : 0;
}

std::string ListView::cellText(int row, int column) const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.cellText(row, column) : std::string();
}

void ListView::setCellText(int row, int column, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.setCellText(row, column, text);
    }
}

int ListView::iconIndex(int row) const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.iconIndex(row) : -1;
}

void ListView::setIconIndex(int row, int iconIndex) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.setIconIndex(row, iconIndex);
    }
}

int ListView::findRow(const std::string& caption, bool ignoreCase, int fromRow) const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.findRow(caption, ignoreCase, fromRow) : -1;
}

std::vector<int> ListView::selectedRows() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.selectedRows() : std::vector<int>();
}

bool ListView::isSelected(int row) const {
    std::lock_guard lock(m_mutex);
    return alive() && m_rows.isSelected(row);
}

void ListView::setSelected(int row, bool selected) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.setSelected(row, selected);
    }
}

void ListView::clearSelection() {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.clearSelection();
    }
}

int ListView::currentRow() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.currentRow() : -1;
}

void ListView::setCurrentRow(int row) {
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.setCurrentRow(row);
    }
}

int ListView::imageCount() const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.imageCount() : 0;
}

Image ListView::image(int index) const {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.image(index) : Image();
}

int ListView::appendImage(const Image& image) {
    std::lock_guard lock(m_mutex);
    return alive() ? m_rows.appendImage(image) : -1;
}

// Copying from itself does nothing. The images of other are taken before this view's mutex is
// locked, so that mutex is not held while other is read.
void ListView::copyImagesFrom(const ui::ListView& other) {
    if (&other == this) {
        return;
    }
    std::vector<Image> images = imagesOf(other);
    std::lock_guard lock(m_mutex);
    if (alive()) {
        m_rows.setImages(std::move(images));
    }
}

// Widths go back to the designed column widths, and the rows, through m_rows.reset, go back to the
// designed images.
void ListView::reset() {
    resetControl();
    std::lock_guard lock(m_mutex);
    m_widths.clear();
    for (const ColumnDesign& c : m_columns) {
        m_widths.push_back(c.width);
    }
    m_rows.reset(m_designedImages);
}

// change runs under m_mutex, and the selected rows are compared before and after it.
// selectionChanged fires only after the lock is released, so a click on a row that is already the
// only one selected raises nothing.
template <class Change>
void ListView::userSelection(Change change) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        if (!alive()) {
            return;
        }
        const std::vector<int> before = m_rows.selectedRows();
        change();
        changed = m_rows.selectedRows() != before;
    }
    if (changed) {
        selectionChanged.fire();
    }
}

// The caller holds m_mutex. The result is m_kept plus every row between from and to, in either
// order: with m_kept {1}, from 5 and to 3, it selects rows 1, 3, 4 and 5.
void ListView::selectRangeLocked(int from, int to) {
    m_rows.clearSelection();
    for (const int r : m_kept) {
        m_rows.setSelected(r, true);
    }
    for (int r = std::min(from, to); r <= std::max(from, to); ++r) {
        m_rows.setSelected(r, true);
    }
}

// Selects only the row that setCurrentRow returns, and makes that row both the anchor and the
// whole kept set.
void ListView::userClickRow(int row) {
    userSelection([&] {
        m_rows.clearSelection();
        const int current = m_rows.setCurrentRow(row);
        m_rows.setSelected(current, true);
        m_anchor = current;
        m_kept = m_rows.selectedRows();
    });
}

// An invalid row changes nothing. A toggled row becomes the anchor and the new selection becomes
// m_kept, so a later shift-click adds its range to it.
void ListView::userToggleRow(int row) {
    userSelection([&] {
        if (m_rows.validRow(row)) {
            m_rows.setSelected(row, !m_rows.isSelected(row));
            m_rows.setCurrentRow(row);
            m_anchor = row;
            m_kept = m_rows.selectedRows();
        }
    });
}

// Without a valid anchor, the range is just the clicked row. The anchor and m_kept are left alone,
// so a second shift-click replaces the first range instead of adding to it.
void ListView::userShiftClickRow(int row) {
    userSelection([&] {
        if (m_rows.validRow(row)) {
            selectRangeLocked(m_rows.validRow(m_anchor) ? m_anchor : row, row);
            m_rows.setCurrentRow(row);
        }
    });
}

// With no current row, the move lands on row 0 whatever the step; otherwise it is clamped to the
// list, so current 2 with step -5 gives 0. With extend and a valid anchor, the range from the
// anchor replaces the selection. Otherwise only the new row is selected, and it becomes the
// anchor.
void ListView::userArrowKey(int step, bool extend) {
    userSelection([&] {
        if (m_rows.rowCount() == 0) {
            return;
        }
        const int current = m_rows.currentRow();
        const int next = current < 0 ? 0 : std::clamp(current + step, 0, m_rows.rowCount() - 1);
        m_rows.setCurrentRow(next);
        if (extend && m_rows.validRow(m_anchor)) {
            selectRangeLocked(m_anchor, next);
            return;
        }
        m_rows.clearSelection();
        m_rows.setSelected(next, true);
        m_anchor = next;
        m_kept = m_rows.selectedRows();
    });
}

// Adds every row and records them as m_kept; the anchor is left unchanged.
void ListView::userSelectAll() {
    userSelection([&] {
        for (int r = 0; r < m_rows.rowCount(); ++r) {
            m_rows.setSelected(r, true);
        }
        m_kept = m_rows.selectedRows();
    });
}

void ListView::userDoubleClick() {
    if (isEnabled()) {
        doubleClicked.fire();
    }
}

void ListView::userRightClick(int screenX, int screenY) {
    if (isEnabled()) {
        rightClicked.fire(screenX, screenY);
    }
}

// A row outside the list clears the selection and the current row. A selected row keeps the whole
// selection, while an unselected row becomes the only selection. selectionChanged, if raised,
// fires before rightClicked.
void ListView::userRightClickRow(int row, int screenX, int screenY) {
    if (!isEnabled()) {
        return;
    }
    userSelection([&] {
        if (!m_rows.validRow(row)) {
            m_rows.clearSelection();
            m_rows.setCurrentRow(-1);
            m_kept.clear();
            return;
        }
        if (!m_rows.isSelected(row)) {
            m_rows.clearSelection();
            m_rows.setSelected(row, true);
            m_anchor = row;
            m_kept = m_rows.selectedRows();
        }
        m_rows.setCurrentRow(row);
    });
    rightClicked.fire(screenX, screenY);
}

void ListView::userPressEnter() {
    if (isEnabled()) {
        enterPressed.fire();
    }
}

void ListView::userPressDelete() {
    if (isEnabled()) {
        deletePressed.fire();
    }
}

void ListView::userMenuKey(int screenX, int screenY) {
    if (isEnabled()) {
        rightClicked.fire(screenX, screenY);
    }
}

// Sorting raises no selectionChanged, and m_kept is rebuilt from whatever selection m_rows holds
// after the sort.
void ListView::userClickHeader(int column) {
    std::lock_guard lock(m_mutex);
    if (!alive()) {
        return;
    }
    m_rows.sortByHeaderClick(column);
    // Positions taken before the sort name other rows now.
    m_anchor = -1;
    m_kept = m_rows.selectedRows();
}

// The sort state is read without the alive check.
int ListView::sortColumn() const {
    std::lock_guard lock(m_mutex);
    return m_rows.sortColumn();
}

bool ListView::sortDescending() const {
    std::lock_guard lock(m_mutex);
    return m_rows.sortDescending();
}

}  // namespace lumaro::ui::headless
