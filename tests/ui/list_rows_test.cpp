// ListRows, the row store both list view bindings keep: rows shift with their selection and the
// current row, out-of-range indices change nothing, and finding a caption folds ASCII letters
// only, never a trail byte.
#include "ui/list_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace lumaro::ui {
namespace {

// Three columns, so that the third lives outside the two inline cells.
constexpr int kColumns = 3;

// Rows a, b, c, d with b and d selected and c current.
ListRows fourRows() {
    // Every row gets icon 0, which later checks on the icon of an untouched row rely on.
    ListRows rows(kColumns);
    for (const char* caption : {"a", "b", "c", "d"}) {
        rows.addRow(caption, 0);
    }
    rows.setSelected(1, true);
    rows.setSelected(3, true);
    rows.setCurrentRow(2);
    return rows;
}

// Reads column 0 of each row in order; the edit and sort tests compare row order through this
// list.
std::vector<std::string> captions(const ListRows& rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        out.push_back(rows.cellText(r, 0));
    }
    return out;
}

// edit returns an int because insertRow, addRow and setCurrentRow return an index; removeRow's
// bool is cast to int, and clear cases return rowCount.
struct EditCase {
    const char* name;
    std::function<int(ListRows&)> edit;
    int result;
    std::vector<std::string> captions;
    std::vector<int> selected;
    int current;
};

const std::vector<std::string> kUnchanged{"a", "b", "c", "d"};

// All cases start from fourRows (selected 1 and 3, current 2). Inserting at 0 moves the selection
// to 2 and 4 and the current row to 3, because both follow their rows. Inserting at 2 also moves
// current to 3: the row "c" is pushed down, the new row does not become current. Index 4 equals
// rowCount and appends; 5 and -1 return -1 and change nothing. Removing the current row leaves no
// current row (-1). An out-of-range setCurrentRow returns -1 and also clears the current row
// rather than keeping 2.
const EditCase kEditCases[] = {
    {"insert at top",
     [](ListRows& r) { return r.insertRow(0, "x", 1); },
     0,
     {"x", "a", "b", "c", "d"},
     {2, 4},
     3},
    {"insert at current",
     [](ListRows& r) { return r.insertRow(2, "x", 1); },
     2,
     {"a", "b", "x", "c", "d"},
     {1, 4},
     3},
    {"insert below current",
     [](ListRows& r) { return r.insertRow(3, "x", 1); },
     3,
     {"a", "b", "c", "x", "d"},
     {1, 4},
     2},
    {"insert at the end",
     [](ListRows& r) { return r.insertRow(4, "x", 1); },
     4,
     {"a", "b", "c", "d", "x"},
     {1, 3},
     2},
    {"insert past the end",
     [](ListRows& r) { return r.insertRow(5, "x", 1); },
     -1,
     kUnchanged,
     {1, 3},
     2},
    {"insert before 0",
     [](ListRows& r) { return r.insertRow(-1, "x", 1); },
     -1,
     kUnchanged,
     {1, 3},
     2},
    {"append",
     [](ListRows& r) { return r.addRow("x", 1); },
     4,
     {"a", "b", "c", "d", "x"},
     {1, 3},
     2},
    {"remove above current",
     [](ListRows& r) { return static_cast<int>(r.removeRow(0)); },
     1,
     {"b", "c", "d"},
     {0, 2},
     1},
    {"remove selected above current",
     [](ListRows& r) { return static_cast<int>(r.removeRow(1)); },
     1,
     {"a", "c", "d"},
     {2},
     1},
    {"remove current",
     [](ListRows& r) { return static_cast<int>(r.removeRow(2)); },
     1,
     {"a", "b", "d"},
     {1, 2},
     -1},
    {"remove below current",
     [](ListRows& r) { return static_cast<int>(r.removeRow(3)); },
     1,
     {"a", "b", "c"},
     {1},
     2},
    {"remove past the end",
     [](ListRows& r) { return static_cast<int>(r.removeRow(4)); },
     0,
     kUnchanged,
     {1, 3},
     2},
    {"remove before 0",
     [](ListRows& r) { return static_cast<int>(r.removeRow(-1)); },
     0,
     kUnchanged,
     {1, 3},
     2},
    {"clear", [](ListRows& r) { return r.clear(), r.rowCount(); }, 0, {}, {}, -1},
    {"clear selection",
     [](ListRows& r) { return r.clearSelection(), r.rowCount(); },
     4,
     kUnchanged,
     {},
     2},
    {"current past the end",
     [](ListRows& r) { return r.setCurrentRow(4); },
     -1,
     kUnchanged,
     {1, 3},
     -1},
    {"current before 0",
     [](ListRows& r) { return r.setCurrentRow(-2); },
     -1,
     kUnchanged,
     {1, 3},
     -1},
    {"current in range", [](ListRows& r) { return r.setCurrentRow(0); }, 0, kUnchanged, {1, 3}, 0},
};

// Each case gets its own fresh fourRows, so no case sees another's edits; SCOPED_TRACE names the
// failing case.
TEST(ListRows, EditsShiftSelectionAndCurrentRow) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        ListRows rows = fourRows();
        EXPECT_EQ(c.edit(rows), c.result);
        EXPECT_EQ(captions(rows), c.captions);
        EXPECT_EQ(rows.selectedRows(), c.selected);
        EXPECT_EQ(rows.currentRow(), c.current);
    }
}

struct Cell {
    int row;
    int column;
};

// Row 4 equals rowCount and column 3 equals kColumns, the first indices past the end; INT_MAX and
// INT_MIN check that no index arithmetic wraps into range.
const Cell kOutOfRange[] = {{-1, 0}, {4, 0}, {INT_MAX, 0}, {INT_MIN, 1},
                            {0, -1}, {0, 3}, {1, INT_MAX}, {-1, -1}};

// Every out-of-range cell refuses the write, reads as "", and leaves all four captions as they
// were.
TEST(ListRows, OutOfRangeWritesDoNothingAndReadsAreEmpty) {
    for (const Cell& c : kOutOfRange) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        ListRows rows = fourRows();
        EXPECT_FALSE(rows.setCellText(c.row, c.column, "x"));
        EXPECT_EQ(rows.cellText(c.row, c.column), "");
        EXPECT_EQ(captions(rows), kUnchanged);
        // Where the row is valid, as in {0, -1}, setSelected and setIconIndex would succeed, so
        // the row-only calls are checked just when the column is valid and the row is the bad
        // index.
        if (c.column >= 0 && c.column < kColumns) {  // only the row is out of range
            EXPECT_FALSE(rows.setIconIndex(c.row, 5));
            // An icon index read from a missing row gives -1, and the selection stays at rows 1
            // and 3.
            EXPECT_EQ(rows.iconIndex(c.row), -1);
            EXPECT_FALSE(rows.setSelected(c.row, true));
            EXPECT_FALSE(rows.isSelected(c.row));
            EXPECT_EQ(rows.selectedRows(), (std::vector<int>{1, 3}));
        }
    }
}

// All three columns, the third included, keep their own text on the same row.
TEST(ListRows, EveryColumnHoldsItsText) {
    ListRows rows = fourRows();
    for (int column = 0; column < kColumns; ++column) {
        EXPECT_TRUE(rows.setCellText(1, column, "列" + std::to_string(column)));
    }
    EXPECT_EQ(rows.cellText(1, 0), "列0");
    EXPECT_EQ(rows.cellText(1, 1), "列1");
    EXPECT_EQ(rows.cellText(1, 2), "列2");
    // An untouched cell of another row stays empty.
    EXPECT_EQ(rows.cellText(0, 2), "");
    EXPECT_TRUE(rows.setIconIndex(1, 7));
    EXPECT_EQ(rows.iconIndex(1), 7);
    // Row 0 keeps the icon 0 that fourRows gave it.
    EXPECT_EQ(rows.iconIndex(0), 0);
}

struct FindCase {
    const char* caption;
    bool ignoreCase;
    int fromRow;
    int found;
};

// "\xB0\x41" is one GB18030 character whose trail byte is the code of 'A': folding it to 'a'
// would make it another character, "\xB0\x61".
const FindCase kFindCases[] = {
    {"readme.txt", false, 0, 2},
    {"readme.txt", true, 0, 0},
    {"README.TXT", false, 0, -1},
    {"README.TXT", true, 1, 2},
    {"readme.txt", true, 3, -1},
    {"readme.txt", true, -5, 0},
    {"readme.txt", true, 99, -1},
    {"\xB0\x41", true, 0, 1},
    {"\xB0\x61", true, 0, -1},
    {"\xB0\x61", false, 0, -1},
    {"数据", true, 0, 3},
    {"readme", true, 0, -1},
    {"", true, 0, -1},
};

// Rows: 0 "Readme.TXT", 1 a two-byte caption, 2 "readme.txt", 3 数据. A case-sensitive "readme.txt"
// finds row 2, while ignoring case finds row 0 first. From row 1, "README.TXT" ignoring case finds
// row 2, and from row 3 nothing. A negative start searches from row 0, and 99 finds nothing. Only
// whole captions match, so "readme" and "" give -1. The variant of row 1's caption is not found
// either way, so the byte after a lead byte is never folded.
TEST(ListRows, FindFoldsAsciiLettersOnly) {
    ListRows rows(kColumns);
    for (const char* caption : {"Readme.TXT", "\xB0\x41", "readme.txt", "数据"}) {
        rows.addRow(caption, -1);
    }
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(std::string(c.caption) + (c.ignoreCase ? " ignoring case from " : " from ") +
                     std::to_string(c.fromRow));
        EXPECT_EQ(rows.findRow(c.caption, c.ignoreCase, c.fromRow), c.found);
    }
}

Image picture(int size) {
    // A size by size picture with size*size pixels, all of value 1.
    return {size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), 1u)};
}

// A picture whose pixel count does not match its size (2 by 2 with no pixels) is refused with -1
// and takes no index, so the next valid one gets index 1. Missing indices read as an empty Image.
// clear() drops rows only; reset() replaces the icon list and also empties the rows and the
// current row.
TEST(ListRows, IconListKeepsValidImagesOnly) {
    ListRows rows = fourRows();
    EXPECT_EQ(rows.appendImage(picture(2)), 0);
    EXPECT_EQ(rows.appendImage(Image{2, 2, {}}), -1);
    EXPECT_EQ(rows.appendImage(picture(3)), 1);
    EXPECT_EQ(rows.imageCount(), 2);
    EXPECT_EQ(rows.image(1), picture(3));
    EXPECT_EQ(rows.image(2), Image());
    EXPECT_EQ(rows.image(-1), Image());
    rows.clear();
    EXPECT_EQ(rows.imageCount(), 2);  // clearing rows keeps the icon list
    rows.addRow("e", 1);
    rows.setCurrentRow(0);
    rows.reset({picture(4)});
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.currentRow(), -1);
    ASSERT_EQ(rows.images().size(), 1u);
    EXPECT_EQ(rows.image(0), picture(4));
}

}  // namespace
}  // namespace lumaro::ui

namespace lumaro::ui {
namespace {

// Sorting by a column: sizes by value (directories' empty cells first), names in a person's
// order, a second direction reversed; every cell, the icon, the selection and the current row
// move with their row.
TEST(ListRows, SortMovesWholeRowsByTheColumnsValues) {
    struct Sorted {
        const char* what;
        int column;
        bool descending;
        std::vector<std::string> captions;
    };
    // Names sort case-insensitively, with 2 before 10, and 中文.doc after the Latin names. Sizes
    // sort by number: "" first, then 2, 9.75 and 10.5; as text, "10.5" would come before "2". Each
    // descending order is the ascending one reversed exactly.
    const Sorted cases[] = {
        {"names ascending", 0, false, {"dir", "file2.txt", "File10.txt", "中文.doc"}},
        {"names descending", 0, true, {"中文.doc", "File10.txt", "file2.txt", "dir"}},
        {"sizes by value", 1, false, {"dir", "file2.txt", "中文.doc", "File10.txt"}},
        {"sizes descending", 1, true, {"File10.txt", "中文.doc", "file2.txt", "dir"}},
    };
    for (const Sorted& c : cases) {
        ListRows rows(kColumns);
        // name, size, third cell, icon; "dir" selected, "中文.doc" current.
        const struct {
            const char* name;
            const char* size;
            int icon;
        } listed[] = {{"File10.txt", "10.5", 1},
                      {"dir", "", 0},
                      {"中文.doc", "9.75", 2},
                      {"file2.txt", "2", 3}};
        for (const auto& entry : listed) {
            const int row = rows.addRow(entry.name, entry.icon);
            rows.setCellText(row, 1, entry.size);
            rows.setCellText(row, 2, std::string("third of ") + entry.name);
        }
        // Row 1 is "dir" and row 2 is 中文.doc before sorting; the checks below find them again by
        // name wherever the sort moved them.
        rows.setSelected(1, true);
        rows.setCurrentRow(2);

        rows.sortRows(c.column, c.descending);

        EXPECT_EQ(captions(rows), c.captions) << c.what;
        // Looks up each row's original entry by name, to check that its icon and size cell moved
        // along with it.
        for (int r = 0; r < rows.rowCount(); ++r) {
            const std::string name = rows.cellText(r, 0);
            EXPECT_EQ(rows.cellText(r, 2), "third of " + name) << c.what;
            EXPECT_EQ(rows.isSelected(r), name == "dir") << c.what;
            for (const auto& entry : listed) {
                if (name == entry.name) {
                    EXPECT_EQ(rows.iconIndex(r), entry.icon) << c.what;
                    EXPECT_EQ(rows.cellText(r, 1), entry.size) << c.what;
                }
            }
        }
        // The current row is still 中文.doc, wherever it landed.
        EXPECT_EQ(rows.cellText(rows.currentRow(), 0), "中文.doc") << c.what;
    }
}

}  // namespace
}  // namespace lumaro::ui
