/*
 * Keeps a list view's rows, current row, sort state and icon list as plain data, with every index
 * checked against the row and column counts. Row edits (add, insert, remove, sort) shift or clear
 * the current row so it stays on the same row or becomes -1. Sorting builds one key per cell of
 * the chosen column with columnKeys, orders row indices by those keys, and then moves whole rows,
 * so selection flags travel with them. imagesOf copies another list view's icons through its
 * public calls.
 */
#include "ui/list_rows.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

#include "platform/text/gb_text.h"
#include "platform/text/name_order.h"
#include "ui/list_view.h"

namespace lumaro::ui {

namespace {

// Out-of-range reads return a reference to this static object, so it must outlive every call.
const std::string kNoText;

// A cell that is a plain decimal number ("12", "0.977"), as the size columns show them.
std::optional<double> numberIn(const std::string& cell) {
    // Accepts only digits with at most one inner dot (find and rfind agree, or both give npos when
    // there is no dot): "0.977" passes, while ".5", "5." and "1.2.3" do not.
    const bool plain =
        !cell.empty() && cell.find_first_not_of("0123456789.") == std::string::npos &&
        cell.find('.') == cell.rfind('.') && cell.front() != '.' && cell.back() != '.';
    double value = 0;
    if (!plain ||
        std::from_chars(cell.data(), cell.data() + cell.size(), value).ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// How one cell weighs in a sort: empty cells first, then numbers by value in a column of
// numbers, else texts as names.
struct CellKey {
    // Within one column only kinds 0 and 1, or 0 and 2, ever occur, because columnKeys decides for
    // the whole column.
    int kind = 0;  // 0 empty, 1 number, 2 text
    double number = 0;
    text::NameKey name;

    int compare(const CellKey& other) const {
        if (kind != other.kind) {
            return kind < other.kind ? -1 : 1;
        }
        if (kind == 1) {
            return number < other.number ? -1 : number > other.number ? 1 : 0;
        }
        return kind == 2 ? name.compare(other.name) : 0;
    }
};

// The keys of a column: by value when every cell that is not empty is a number (a size
// column), else every cell as a name, so a file named "10" sorts among the names as listed.
std::vector<CellKey> columnKeys(const std::vector<const std::string*>& cells) {
    std::vector<CellKey> keys(cells.size());
    bool numbers = true;
    // The loop stops at the first cell that is not a number. For "12", "abc", "3" it marks "12"
    // and "abc" as kind 1 and sets numbers to false, and then the second loop turns every
    // non-empty cell into a name.
    for (std::size_t i = 0; i < cells.size() && numbers; ++i) {
        if (!cells[i]->empty()) {
            const std::optional<double> value = numberIn(*cells[i]);
            numbers = value.has_value();
            keys[i].kind = 1;
            keys[i].number = value.value_or(0);
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i]->empty()) {
            keys[i].kind = 0;
        } else if (!numbers) {
            keys[i].kind = 2;
            keys[i].name = text::NameKey(*cells[i]);
        }
    }
    return keys;
}

}  // namespace

ListRows::ListRows(int columnCount) : m_columnCount(std::max(columnCount, 0)) {}

void ListRows::initRow(Row& r, const std::string& caption, int iconIndex) const {
    if (m_columnCount > 2) {
        // Sizes `more` so that cell(c) is in range for every valid column; the first two columns
        // always exist inline in `cells`.
        r.more.resize(static_cast<std::size_t>(m_columnCount - 2));
    }
    r.cells[0] = caption;
    r.icon = iconIndex;
}

int ListRows::addRow(const std::string& caption, int iconIndex) {
    initRow(m_rows.emplace_back(), caption, iconIndex);
    return rowCount() - 1;
}

int ListRows::insertRow(int row, const std::string& caption, int iconIndex) {
    if (row < 0 || row > rowCount()) {
        return -1;
    }
    Row r;
    initRow(r, caption, iconIndex);
    m_rows.insert(m_rows.begin() + row, std::move(r));
    // A current row at or below the insertion point moves down by one. When there is no current
    // row, -1 is never >= row because row is at least 0.
    if (m_current >= row) {
        ++m_current;
    }
    return row;
}

bool ListRows::removeRow(int row) {
    if (!validRow(row)) {
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    if (m_current == row) {
        m_current = -1;
    } else if (m_current > row) {
        --m_current;
    }
    return true;
}

void ListRows::clear() {
    m_rows.clear();
    m_current = -1;
    m_sortColumn = -1;
    m_sortDescending = false;
}

void ListRows::reset(std::vector<Image> images) {
    // Swapping with an empty vector releases the capacity, which clear() keeps.
    std::vector<Row>().swap(m_rows);
    m_current = -1;
    m_sortColumn = -1;
    m_sortDescending = false;
    m_images = std::move(images);
}

const std::string& ListRows::cellText(int row, int column) const {
    if (!validRow(row) || !validColumn(column)) {
        return kNoText;
    }
    // validColumn guarantees column < m_columnCount, so `more` holds this column.
    return at(row).cell(static_cast<std::size_t>(column));
}

bool ListRows::setCellText(int row, int column, const std::string& text) {
    if (!validRow(row) || !validColumn(column)) {
        return false;
    }
    at(row).cell(static_cast<std::size_t>(column)) = text;
    return true;
}

int ListRows::iconIndex(int row) const {
    return validRow(row) ? at(row).icon : -1;
}

bool ListRows::setIconIndex(int row, int iconIndex) {
    if (!validRow(row)) {
        return false;
    }
    at(row).icon = iconIndex;
    return true;
}

int ListRows::findRow(const std::string& caption, bool ignoreCase, int fromRow) const {
    for (int i = std::max(fromRow, 0); i < rowCount(); ++i) {
        const std::string& c = at(i).cells[0];
        if (ignoreCase ? text::equalsIgnoreCase(c, caption) : c == caption) {
            return i;
        }
    }
    return -1;
}

void ListRows::sortRows(int column, bool descending) {
    if (!validColumn(column)) {
        return;
    }
    std::vector<const std::string*> cells;
    // These are pointers into m_rows; the keys are built from them before any row is moved.
    cells.reserve(m_rows.size());
    for (const Row& r : m_rows) {
        cells.push_back(&r.cell(static_cast<std::size_t>(column)));
    }
    const std::vector<CellKey> keys = columnKeys(cells);
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        // Using c > 0 for descending, and not negating the comparison, lets equal keys keep their
        // earlier order in both directions.
        return descending ? c > 0 : c < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    int current = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // m_current is matched against original indices, so the current row follows its row to its
        // new place.
        if (static_cast<int>(order[i]) == m_current) {
            current = static_cast<int>(i);
        }
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    m_current = current;
}

void ListRows::sortByHeaderClick(int column) {
    if (!validColumn(column)) {
        return;
    }
    // Clicking column 1 three times sorts it ascending, then descending, then ascending again; a
    // click on another column always starts ascending.
    const bool descending = column == m_sortColumn && !m_sortDescending;
    sortRows(column, descending);
    m_sortColumn = column;
    m_sortDescending = descending;
}

std::vector<int> ListRows::selectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < rowCount(); ++i) {
        if (at(i).selected) {
            rows.push_back(i);
        }
    }
    return rows;
}

bool ListRows::isSelected(int row) const {
    return validRow(row) && at(row).selected;
}

bool ListRows::setSelected(int row, bool selected) {
    if (!validRow(row)) {
        return false;
    }
    at(row).selected = selected;
    return true;
}

void ListRows::clearSelection() {
    for (Row& r : m_rows) {
        r.selected = false;
    }
}

int ListRows::setCurrentRow(int row) {
    m_current = validRow(row) ? row : -1;
    return m_current;
}

Image ListRows::image(int index) const {
    if (index < 0 || index >= imageCount()) {
        // Returns a default-constructed Image when the index is out of range.
        return {};
    }
    return m_images[static_cast<std::size_t>(index)];
}

int ListRows::appendImage(const Image& image) {
    if (!image.isValid()) {
        return -1;
    }
    m_images.push_back(image);
    return imageCount() - 1;
}

std::vector<Image> imagesOf(const ListView& list) {
    std::vector<Image> images;
    const int n = list.imageCount();
    // reserve gets 0 when the count is negative; the loop then does not run either.
    images.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        images.push_back(list.image(i));
    }
    return images;
}

}  // namespace lumaro::ui
