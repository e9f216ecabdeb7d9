#pragma once
// Headless list view: rows, cells, icons, selection and icon list in memory (a ListRows), and
// the column widths; thread-safe: every call takes the control's mutex.
#include <string>
#include <vector>

#include "ui/control_designs.h"
#include "ui/headless/control_base.h"
#include "ui/list_rows.h"
#include "ui/list_view.h"

namespace lumaro::ui::headless {

class ListView : public ControlImpl<ui::ListView> {
public:
    ListView(const AliveFlag& alive, Rect designed, std::vector<ColumnDesign> columns,
             std::vector<Image> designedImages);

    int columnCount() const override;
    std::string columnTitle(int column) const override;
    int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    void autoSizeColumn(int column) override;

    int addRow(const std::string& caption, int iconIndex) override;
    int insertRow(int row, const std::string& caption, int iconIndex) override;
    void removeRow(int row) override;
    void clear() override;
    int rowCount() const override;
    std::string cellText(int row, int column) const override;
    void setCellText(int row, int column, const std::string& text) override;
    int iconIndex(int row) const override;
    void setIconIndex(int row, int iconIndex) override;
    int findRow(const std::string& caption, bool ignoreCase, int fromRow) const override;

    std::vector<int> selectedRows() const override;
    bool isSelected(int row) const override;
    void setSelected(int row, bool selected) override;
    void clearSelection() override;
    int currentRow() const override;
    void setCurrentRow(int row) override;

    int imageCount() const override;
    Image image(int index) const override;
    int appendImage(const Image& image) override;
    void copyImagesFrom(const ui::ListView& other) override;

    // Back to the designed state: no rows, designed columns and icon list.
    void reset();

    // The user's mouse and keyboard, as the Qt binding's list reacts to them. Each raises
    // selectionChanged only when the set of selected rows changed.
    //
    // A click on row `row` (-1: empty space): it becomes the only selected row and the current
    // row; on empty space nothing stays selected or current.
    void userClickRow(int row);
    // A Ctrl+click: toggles the row's selection and makes it current.
    void userToggleRow(int row);
    // A Shift+click: the rows from the last plain or Ctrl click (the anchor) to `row` are
    // selected, together with the rows that action left selected; `row` becomes current.
    void userShiftClickRow(int row);
    // The Down (+1) or Up (-1) key: the next or previous row becomes the only selected and the
    // current row (the first row when none is current); with `extend` (Shift held), the rows
    // from the anchor to it are selected instead, as a Shift+click selects them.
    void userArrowKey(int step, bool extend);
    // Ctrl+A: every row selected.
    void userSelectAll();
    void userDoubleClick();
    // A right-click where the selection does not change (a selected row, the column headers).
    void userRightClick(int screenX, int screenY);
    // A right-click on row `row` (-1: empty space): a row that is not selected is clicked first;
    // empty space leaves nothing selected or current; then rightClicked.
    void userRightClickRow(int row, int screenX, int screenY);
    // Keys while the list has the focus: Enter, Delete, and the menu key or Shift+F10 (the menu
    // opens at `screenX`,`screenY`, where the binding would put the current row).
    void userPressEnter();
    void userPressDelete();
    void userMenuKey(int screenX, int screenY);
    // A click on the header of `column`: the rows themselves are put in that column's order
    // (a second click on the same header reverses it), so row i is the i-th row shown, and
    // the selection and the current row move with their rows (see ListRows::sortByHeaderClick).
    void userClickHeader(int column);
    // The column the rows are sorted by, -1 when they are in the order they were added in.
    int sortColumn() const;
    bool sortDescending() const;

private:
    bool validColumn(int column) const {
        return column >= 0 && column < static_cast<int>(m_widths.size());
    }
    // Width a text would take: headless has no font; 7 pixels per byte plus a margin of 12.
    static int textWidth(const std::string& text);

    std::vector<ColumnDesign> m_columns;
    std::vector<Image> m_designedImages;
    std::vector<int> m_widths;  // set from the designed columns each time the window opens
    ListRows m_rows;
    int m_anchor = -1;  // where a Shift+click or Shift+arrow extends from
    // The rows the last action other than a Shift one left selected: a Shift action selects
    // them plus its range (a later Shift action replaces only the range).
    std::vector<int> m_kept;
    // Runs `change` on the rows under the lock, then raises selectionChanged when the selected
    // rows differ from before.
    template <class Change>
    void userSelection(Change change);
    void selectRangeLocked(int from, int to);
};

}  // namespace lumaro::ui::headless
