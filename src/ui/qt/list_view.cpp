/*
 * RowModel shows the rows that ListView keeps in a shadow store (m_rows) guarded by m_mutex. Any
 * thread may change that store; each change queues an Op or widens a dirty range, and posts one
 * drain to the user-interface thread. drain() snapshots the queue under the lock and then replays
 * it into the model outside the lock, converting new images to row icons and reporting changed
 * rows. Selection and current-row changes made by the user flow back into the store, or trigger a
 * full resync when queued ops mean the view's row numbers lag behind the store. The event filters
 * add the system list's mouse and keyboard behaviour. Store calls are refused until create()
 * attaches the view and after the view is destroyed.
 */
#include "ui/qt/list_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "ui/qt/artwork.h"
#include "ui/qt/row_delegate.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {

namespace {

// The mouse on the rows' area: a press on empty space (without Ctrl or Shift) leaves no row
// selected and none current, whichever button it is, as the system's lists promise; a
// double-click anywhere raises the double-click event once the view has updated its rows.
class RowsMouseFilter : public QObject {
public:
    // The filter is a child of the view, so it dies with it.
    RowsMouseFilter(QTreeView* view, ui::ListView& list)
        : QObject(view), m_view(view), m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0;
            // The filter is installed on the viewport, so the press position is already in the
            // coordinates that indexAt expects. The press then still goes on to the view.
            if (plain && !m_view->indexAt(e->position().toPoint()).isValid()) {
                m_view->selectionModel()->clearSelection();
                m_view->selectionModel()->setCurrentIndex(QModelIndex(),
                                                          QItemSelectionModel::NoUpdate);
            }
        }
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Let the view update its selection and current row first.
            const bool handled = QObject::eventFilter(watched, event);
            m_list.doubleClicked.fire();
            // Passing on the base result lets the double-click reach the viewport as usual.
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* m_view;
    ui::ListView& m_list;
};

// The keyboard on the list: Enter and Delete raise their events; the menu key and Shift+F10
// raise the right-click event at the current row (the top-left corner when there is none).
// Each key is consumed, so the view does nothing more with it.
class ListKeysFilter : public QObject {
public:
    ListKeysFilter(QTreeView* view, ui::ListView& list)
        : QObject(view), m_view(view), m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The FocusIn is re-sent once with m_inFocusIn set, so that this second delivery passes
        // through to the view. Returning true then stops the original delivery.
        if (event->type() == QEvent::FocusIn && !m_inFocusIn) {
            keepNoCurrentRow(watched, event);
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            // Some window systems follow the menu key with a context-menu request of their
            // own; the key has opened the menu already.
            if (!m_menuKeyDown) {
                menuAtCurrentRow();
            }
            m_menuKeyDown = false;
            return true;
        }
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu) {
            // Releasing the key clears the flag, so a later keyboard menu request is not
            // swallowed.
            m_menuKeyDown = false;
        }
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* e = static_cast<QKeyEvent*>(event);
        // Only Shift, Ctrl and Alt are compared, so the Enter key on the numeric keypad, which
        // also carries the keypad modifier, still counts as having no modifier.
        const Qt::KeyboardModifiers mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            m_list.enterPressed.fire();
            return true;
        }
        if (e->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            m_list.deletePressed.fire();
            return true;
        }
        if ((e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) ||
            (e->key() == Qt::Key_Menu && mods == Qt::NoModifier)) {
            // Only the menu key sets the flag. Shift+F10 leaves it false, because only the menu
            // key is followed by a request of its own.
            m_menuKeyDown = e->key() == Qt::Key_Menu;
            menuAtCurrentRow();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt makes the first row current when a list without a current row gets the focus; the
    // system's lists have no current row until the user picks one.
    void keepNoCurrentRow(QObject* watched, QEvent* event) {
        // If a current row existed before the focus arrived, it is kept. Only a row that Qt makes
        // current during the focus-in is cleared again.
        const bool hadCurrent = m_view->currentIndex().isValid();
        m_inFocusIn = true;
        QCoreApplication::sendEvent(watched, event);
        m_inFocusIn = false;
        if (!hadCurrent && m_view->currentIndex().isValid()) {
            m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }

    void menuAtCurrentRow() {
        const QModelIndex current = m_view->currentIndex();
        QPoint at(0, 0);
        if (current.isValid()) {
            // Scrolling first keeps the row's centre, and so the menu position, on the visible
            // part of the list.
            m_view->scrollTo(current);
            at = m_view->visualRect(current).center();
        }
        // visualRect is in viewport coordinates, so the mapping to the screen starts from the
        // viewport.
        const QPoint g = m_view->viewport()->mapToGlobal(at);
        m_list.rightClicked.fire(g.x(), g.y());
    }

    QTreeView* m_view;
    ui::ListView& m_list;
    bool m_inFocusIn = false;
    bool m_menuKeyDown = false;  // the menu key opened the menu; its own request is not another
};

// Raises the right-click event, with the pointer in screen pixels, for a context-menu request on
// the column headers (the rows' area reports it through the view's own signal).
class RightClickFilter : public QObject {
public:
    RightClickFilter(QObject* parent, ui::ListView& list) : QObject(parent), m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            // globalPos is already in screen pixels, and returning true keeps the header from
            // handling the request further.
            const QPoint g = static_cast<QContextMenuEvent*>(event)->globalPos();
            m_list.rightClicked.fire(g.x(), g.y());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ui::ListView& m_list;
};

// The size at which rows show their icons.
constexpr int kRowIconSize = 16;

// A row icon that holds the image also at the rows' size: painting a row then draws it as it is
// instead of scaling the full image down again on every paint.
QIcon rowIcon(const Image& image) {
    const QPixmap full = QPixmap::fromImage(toQImage(image));
    QIcon icon(full);
    // A 16×16 image is used as it is. A 32×32 one also gets a 16×16 copy, scaled smoothly with its
    // aspect ratio kept.
    if (full.width() != kRowIconSize || full.height() != kRowIconSize) {
        icon.addPixmap(
            full.scaled(kRowIconSize, kRowIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return icon;
}

}  // namespace

// --- RowModel

int RowModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: any valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_rows;
}

int RowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_owner.columnsForView();
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    // Rows the model still counts but the store no longer has give empty values. cellForView
    // checks the same thing again under the lock.
    if (!index.isValid() || index.row() >= m_rows) {
        return {};
    }
    // Screen readers read a cell by its accessible text; it is the text shown.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return m_owner.cellForView(index.row(), index.column());
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QIcon icon = m_owner.iconForView(index.row());
        // A row whose icon index has no icon shows no decoration.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return {};
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_owner.titleForView(section);
    }
    return {};
}

void RowModel::insertRowsAt(int row, int count) {
    // Inserting reports rows row through row+count-1 to the view. For example, row 5 with count 3
    // announces rows 5 to 7.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_rows += count;
    endInsertRows();
}

void RowModel::removeRowAt(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void RowModel::resetRows(int count) {
    beginResetModel();
    m_rows = count;
    endResetModel();
}

// The range is clamped to the model's rows. For example, -2..10 with 4 rows becomes 0..3, and with
// no rows last becomes -1, so nothing is reported.
void RowModel::rowsChanged(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, columnCount(QModelIndex()) - 1));
    }
}

// --- ListView

ListView::ListView(UiThread& ui, std::vector<ColumnDesign> columns,
                   std::vector<Image> designedImages)
    : ControlWrapper(ui),
      m_columns(std::move(columns)),
      m_designedImages(std::move(designedImages)),
      m_rows(static_cast<int>(m_columns.size())) {}

void ListView::create(QWidget* parent, Rect r, const ListLook& look) {
    {
        // The store is reset to the designed images and made to accept calls before the widget
        // exists. Clearing m_drainPosted lets the next change post a drain again.
        std::lock_guard lock(m_mutex);
        m_attached = true;
        m_rows.reset(m_designedImages);
        m_ops.clear();
        m_dataDirty = false;
        // Marking the images as replaced makes the first drain build icons for all of them.
        m_imagesReplaced = true;
        m_drainPosted = false;
    }
    auto* view = new QTreeView(parent);
    view->setGeometry(r.left, r.top, r.width, r.height);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    // Qt's own sorting stays off; a header click sorts the store through sortByHeader.
    view->setSortingEnabled(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setIconSize(QSize(kRowIconSize, kRowIconSize));
    // With CustomContextMenu, a right-click on the rows emits customContextMenuRequested, which is
    // handled below.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Text, look.text);
    pal.setColor(QPalette::Base, look.background);
    // With the inactive highlight set to the background colours, selected rows look like the
    // others while the list has no focus.
    if (!look.selectionVisibleWithoutFocus) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, look.background);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, look.text);
    }
    view->setPalette(pal);

    // The model is a child of the view, so it is destroyed together with the view.
    m_model = new RowModel(*this, view);
    view->setModel(m_model);
    view->setItemDelegate(new RowDelegate(view));
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        view->setColumnWidth(c, m_columns[static_cast<std::size_t>(c)].width);
    }
    setWidget(view);
    m_icons.clear();
    // This first drain turns the images into icons and brings the model to the store.
    drain();

    // Once the view is gone, the store detaches and every call returns its empty value.
    QObject::connect(view, &QObject::destroyed, [this] { onViewDestroyed(); });
    // Each connection uses the view as its context, so the connection ends when the view is
    // destroyed.
    QObject::connect(
        view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
        [this](const QItemSelection& s, const QItemSelection& d) { onUserSelection(s, d); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [this](const QModelIndex& c, const QModelIndex&) { onUserCurrent(c); });
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [this, view](QPoint p) {
        const QPoint g = view->viewport()->mapToGlobal(p);
        rightClicked.fire(g.x(), g.y());
    });
    view->viewport()->installEventFilter(new RowsMouseFilter(view, *this));
    view->installEventFilter(new ListKeysFilter(view, *this));
    view->header()->viewport()->installEventFilter(new RightClickFilter(view, *this));
    // Clickable sections are needed for sectionClicked to be emitted.
    view->header()->setSectionsClickable(true);
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view,
                     [this](int column) { sortByHeader(column); });
}

QWidget* ListView::viewportWidget() const {
    return m_widget ? m_widget->viewport() : nullptr;
}

void ListView::onViewDestroyed() {
    std::lock_guard lock(m_mutex);
    m_attached = false;
    // The store is emptied as well, so nothing kept for a dead view stays in memory.
    m_rows.reset({});
    m_ops.clear();
}

// --- columns: the widget knows them

int ListView::columnCount() const {
    std::lock_guard lock(m_mutex);
    // A detached list reports no columns.
    return m_attached ? static_cast<int>(m_columns.size()) : 0;
}

std::string ListView::columnTitle(int column) const {
    std::lock_guard lock(m_mutex);
    return m_attached && validColumn(column) ? m_columns[static_cast<std::size_t>(column)].title
                                             : std::string();
}

int ListView::columnWidth(int column) const {
    return call([this, column] {
        if (!m_widget || !validColumn(column)) {
            return 0;
        }
        // Pending ops are applied before the width is read. drain() is not const, hence the
        // const_cast.
        const_cast<ListView*>(this)->drain();
        return m_widget->columnWidth(column);
    });
}

void ListView::setColumnWidth(int column, int width) {
    call([this, column, width] {
        if (m_widget && validColumn(column)) {
            drain();
            // Negative widths are stored as 0.
            m_widget->setColumnWidth(column, std::max(width, 0));
        }
    });
}

void ListView::autoSizeColumn(int column) {
    call([this, column] {
        if (m_widget && validColumn(column)) {
            // Fitting a column to its contents needs the rows that are still queued, so the drain
            // comes first.
            drain();
            m_widget->resizeColumnToContents(column);
        }
    });
}

// --- rows: the shadow store

void ListView::requestDrain() {
    // Callers hold m_mutex. At most one drain is posted at a time, and drain() clears the flag
    // when it takes the queue.
    if (!m_drainPosted) {
        m_drainPosted = true;
        m_ui.post([this] { drainSoon(); });
    }
}

void ListView::drainSoon() {
    // While a worker streams rows, telling the view at most every kDrainInterval keeps the
    // user-interface thread (and its re-layout of every row) from competing with the worker.
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - m_lastDrain;
    // Without a widget there is nothing to throttle, so the drain runs at once.
    if (since >= kDrainInterval || !m_widget) {
        drain();
        return;
    }
    // For example, if the last drain was 30 ms short of the interval, the timer fires after 31 ms.
    // The flag stays set until then, so further changes do not post more drains; the one timer
    // picks them all up. With m_widget as the context, the timer call is dropped if the view goes
    // away.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kDrainInterval - since);
    QTimer::singleShot(static_cast<int>(wait.count()) + 1, m_widget, [this] { drain(); });
}

void ListView::pushOp(Op op) {
    // Appending right after the last queued insert only extends it. For example, inserts at 10 and
    // then 11 become one op for row 10 with count 2. Two inserts at 10 are not merged, since 10+1
    // is not 10.
    if (op.kind == OpKind::Insert && !m_ops.empty()) {
        Op& last = m_ops.back();
        if (last.kind == OpKind::Insert && last.row + last.count == op.row) {
            last.count += op.count;
            return;
        }
    }
    // A Resync rebuilds the whole view from the store, so earlier ops are also dropped before it.
    if (op.kind == OpKind::Clear || op.kind == OpKind::Resync) {
        // Nothing before a clear matters to the view any more.
        m_ops.clear();
    }
    m_ops.push_back(op);
    requestDrain();
}

// Dirty ranges merge into one span. For example, marking row 3 and then row 8 repaints rows 3
// through 8.
void ListView::markDataDirty(int firstRow, int lastRow) {
    if (!m_dataDirty) {
        m_dirtyFirst = firstRow;
        m_dirtyLast = lastRow;
    } else {
        m_dirtyFirst = std::min(m_dirtyFirst, firstRow);
        m_dirtyLast = std::max(m_dirtyLast, lastRow);
    }
    m_dataDirty = true;
    requestDrain();
}

int ListView::addRow(const std::string& caption, int iconIndex) {
    std::lock_guard lock(m_mutex);
    if (!m_attached) {
        return -1;
    }
    const int row = m_rows.addRow(caption, iconIndex);
    // The op uses the row index the store gave to the new row.
    pushOp({OpKind::Insert, row, 1});
    return row;
}

int ListView::insertRow(int row, const std::string& caption, int iconIndex) {
    std::lock_guard lock(m_mutex);
    // A negative result means the store refused the insert, so no op is queued.
    if (!m_attached || m_rows.insertRow(row, caption, iconIndex) < 0) {
        return -1;
    }
    pushOp({OpKind::Insert, row, 1});
    return row;
}

void ListView::removeRow(int row) {
    std::lock_guard lock(m_mutex);
    if (m_attached && m_rows.removeRow(row)) {
        pushOp({OpKind::Remove, row, 1});
    }
}

void ListView::clear() {
    std::lock_guard lock(m_mutex);
    if (m_attached) {
        m_rows.clear();
        pushOp({OpKind::Clear, 0, 0});
    }
}

int ListView::rowCount() const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.rowCount() : 0;
}

std::string ListView::cellText(int row, int column) const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.cellText(row, column) : std::string();
}

void ListView::setCellText(int row, int column, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (m_attached && m_rows.setCellText(row, column, text)) {
        markDataDirty(row, row);
    }
}

int ListView::iconIndex(int row) const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.iconIndex(row) : -1;
}

void ListView::setIconIndex(int row, int iconIndex) {
    std::lock_guard lock(m_mutex);
    if (m_attached && m_rows.setIconIndex(row, iconIndex)) {
        markDataDirty(row, row);
    }
}

int ListView::findRow(const std::string& caption, bool ignoreCase, int fromRow) const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.findRow(caption, ignoreCase, fromRow) : -1;
}

// --- selection

std::vector<int> ListView::selectedRows() const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.selectedRows() : std::vector<int>();
}

bool ListView::isSelected(int row) const {
    std::lock_guard lock(m_mutex);
    return m_attached && m_rows.isSelected(row);
}

void ListView::setSelected(int row, bool selected) {
    std::lock_guard lock(m_mutex);
    if (m_attached && m_rows.setSelected(row, selected)) {
        pushOp({OpKind::Select, row, selected ? 1 : 0});
    }
}

void ListView::clearSelection() {
    std::lock_guard lock(m_mutex);
    if (m_attached) {
        m_rows.clearSelection();
        pushOp({OpKind::ClearSelection, 0, 0});
    }
}

int ListView::currentRow() const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.currentRow() : -1;
}

void ListView::setCurrentRow(int row) {
    std::lock_guard lock(m_mutex);
    if (m_attached) {
        // The op carries the row the store actually made current, which may differ from `row`.
        pushOp({OpKind::Current, m_rows.setCurrentRow(row), 0});
    }
}

// --- icon list

int ListView::imageCount() const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.imageCount() : 0;
}

Image ListView::image(int index) const {
    std::lock_guard lock(m_mutex);
    return m_attached ? m_rows.image(index) : Image();
}

int ListView::appendImage(const Image& image) {
    std::lock_guard lock(m_mutex);
    const int index = m_attached ? m_rows.appendImage(image) : -1;
    if (index >= 0) {
        // Any row may use the new image's index, so every row is marked for repainting.
        markDataDirty(0, m_rows.rowCount() - 1);
    }
    return index;
}

void ListView::copyImagesFrom(const ui::ListView& other) {
    if (&other == this) {
        return;
    }
    // The other list's images are read before this list's mutex is taken, so this lock is not held
    // while the other list is read.
    std::vector<Image> images = imagesOf(other);
    std::lock_guard lock(m_mutex);
    if (!m_attached) {
        return;
    }
    m_rows.setImages(std::move(images));
    // The drain then rebuilds every icon instead of converting only the appended images.
    m_imagesReplaced = true;
    markDataDirty(0, m_rows.rowCount() - 1);
}

// --- the drain (UI thread)

void ListView::applyOp(const Op& op) {
    QItemSelectionModel* sel = m_widget ? m_widget->selectionModel() : nullptr;
    // Ops are checked against the model's row count, not the store's, because the ops describe the
    // model's own path to the store.
    const int rows = m_model->modelRows();
    switch (op.kind) {
        case OpKind::Insert:
            m_model->insertRowsAt(op.row, op.count);
            break;
        case OpKind::Remove:
            if (op.row < rows) {
                m_model->removeRowAt(op.row);
            }
            break;
        case OpKind::Clear:
            m_model->resetRows(0);
            if (m_widget) {
                // After a clear the rows are no longer in sorted order, so the sort indicator is
                // hidden.
                m_widget->header()->setSortIndicatorShown(false);
            }
            break;
        case OpKind::Resync:
            resyncView();
            break;
        case OpKind::Select:
            if (sel != nullptr && op.row < rows) {
                sel->select(
                    m_model->index(op.row, 0),
                    (op.count != 0 ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                        QItemSelectionModel::Rows);
            }
            break;
        case OpKind::ClearSelection:
            if (sel != nullptr) {
                sel->clearSelection();
            }
            break;
        case OpKind::Current:
            if (sel != nullptr) {
                // An out-of-range row makes no row current.
                sel->setCurrentIndex(
                    op.row >= 0 && op.row < rows ? m_model->index(op.row, 0) : QModelIndex(),
                    QItemSelectionModel::NoUpdate);
            }
            break;
    }
}

// Runs on the user-interface thread. The queue and dirty state are copied under the lock and
// applied after it is released, because the model's signals call back into cellForView and
// iconForView, which lock m_mutex themselves. Workers are also not held up while the view re-lays
// its rows.
void ListView::drain() {
    if (!m_model) {
        return;
    }
    m_lastDrain = std::chrono::steady_clock::now();
    std::vector<Op> ops;
    bool dataDirty = false;
    int dirtyFirst = 0;
    int dirtyLast = -1;
    bool imagesReplaced = false;
    std::vector<Image> newImages;
    int shadowRows = 0;
    {
        std::lock_guard lock(m_mutex);
        ops.swap(m_ops);
        dataDirty = m_dataDirty;
        dirtyFirst = m_dirtyFirst;
        dirtyLast = m_dirtyLast;
        imagesReplaced = m_imagesReplaced;
        m_dataDirty = false;
        m_imagesReplaced = false;
        m_drainPosted = false;
        const std::vector<Image>& images = m_rows.images();
        // Only images beyond those already converted are copied. For example, with 3 icons made
        // and 5 images in the store, images 4 and 5 are copied. After a replacement, every image
        // is copied.
        const std::size_t from = imagesReplaced ? 0 : m_icons.size();
        if (from < images.size()) {
            newImages.assign(images.begin() + static_cast<std::ptrdiff_t>(from), images.end());
        }
        shadowRows = m_rows.rowCount();
    }
    if (imagesReplaced) {
        m_icons.clear();
    }
    for (const Image& img : newImages) {
        m_icons.push_back(rowIcon(img));
    }
    // While ops are applied, the selection signals they cause are not written back into the store
    // as the user's own changes.
    m_applying = true;
    for (const Op& op : ops) {
        applyOp(op);
    }
    // A model that somehow drifted from the store is brought back in one reset.
    if (m_model->modelRows() != shadowRows) {
        m_model->resetRows(shadowRows);
    }
    // A new icon can change any row, so all rows are repainted.
    if (imagesReplaced || !newImages.empty()) {
        m_model->rowsChanged(0, m_model->modelRows() - 1);
    } else if (dataDirty) {
        // Row numbers may have moved since; a change reported a little wide only repaints more.
        m_model->rowsChanged(dirtyFirst, dirtyLast);
    }
    m_applying = false;
}

void ListView::sortByHeader(int column) {
    drain();  // the user's selection is in the store before the rows move
    {
        std::lock_guard lock(m_mutex);
        if (!m_attached || !validColumn(column)) {
            return;
        }
        // The store sorts itself; the queued Resync and the drain that follows then show the new
        // order, the selection and the sort indicator.
        m_rows.sortByHeaderClick(column);
        pushOp({OpKind::Resync, 0, 0});
    }
    drain();
}

// The whole view from the store: row count, selection, current row and sort indicator.
void ListView::resyncView() {
    // Only reached from applyOp inside drain, so m_applying keeps these selection changes from
    // flowing back into the store.
    std::vector<int> selected;
    int rows = 0;
    int current = -1;
    int sortColumn = -1;
    bool descending = false;
    {
        std::lock_guard lock(m_mutex);
        rows = m_rows.rowCount();
        selected = m_rows.selectedRows();
        current = m_rows.currentRow();
        sortColumn = m_rows.sortColumn();
        descending = m_rows.sortDescending();
    }
    m_model->resetRows(rows);
    if (!m_widget) {
        return;
    }
    QItemSelectionModel* sel = m_widget->selectionModel();
    QItemSelection selection;
    for (const int r : selected) {
        // Each selected row is selected across all of its columns.
        selection.select(m_model->index(r, 0), m_model->index(r, m_model->columnCount({}) - 1));
    }
    // ClearAndSelect replaces the view's selection with the store's.
    sel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    sel->setCurrentIndex(current >= 0 ? m_model->index(current, 0) : QModelIndex(),
                         QItemSelectionModel::NoUpdate);
    QHeaderView* header = m_widget->header();
    header->setSortIndicatorShown(sortColumn >= 0);
    if (sortColumn >= 0) {
        header->setSortIndicator(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

QVariant ListView::cellForView(int row, int column) const {
    std::lock_guard lock(m_mutex);
    // The model can still count rows that a worker has just removed from the store, so both row
    // and column are checked under the lock.
    if (!m_rows.validRow(row) || !m_rows.validColumn(column)) {
        return {};
    }
    return toQString(m_rows.cellText(row, column));
}

QIcon ListView::iconForView(int row) const {
    int icon = -1;
    {
        std::lock_guard lock(m_mutex);
        // Only the index is read under the lock. m_icons belongs to the user-interface thread and
        // is read outside it.
        icon = m_rows.iconIndex(row);
    }
    if (icon < 0 || icon >= static_cast<int>(m_icons.size())) {
        return {};
    }
    return m_icons[static_cast<std::size_t>(icon)];
}

QString ListView::titleForView(int column) const {
    // An invalid column gets an empty title.
    return validColumn(column) ? toQString(m_columns[static_cast<std::size_t>(column)].title)
                               : QString();
}

// --- the user's own selection flows back into the store

void ListView::onUserSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    // Changes made while ops are being applied come from the store itself, not from the user.
    if (m_applying) {
        return;
    }
    bool resync = false;
    {
        std::lock_guard lock(m_mutex);
        // For example, if a worker inserted a row at 0 that has not been drained yet, the user's
        // click on view row 2 means store row 3. Copying the row number directly would mark the
        // wrong row.
        if (!m_ops.empty()) {
            resync = true;  // row numbers of the view lag the store: settle first
        } else {
            auto mark = [this](const QItemSelection& s, bool value) {
                for (const QItemSelectionRange& range : s) {
                    for (int r = range.top(); r <= range.bottom(); ++r) {
                        m_rows.setSelected(r, value);
                    }
                }
            };
            // Deselected rows are cleared first, then the newly selected rows are set.
            mark(deselected, false);
            mark(selected, true);
        }
    }
    if (resync) {
        // Settle outside the selection model's own signal, then tell the handlers.
        m_ui.post([this] {
            resyncFromView();
            selectionChanged.fire();
        });
        return;
    }
    selectionChanged.fire();
}

void ListView::onUserCurrent(const QModelIndex& current) {
    if (m_applying) {
        return;
    }
    bool resync = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_ops.empty()) {
            resync = true;
        } else {
            m_rows.setCurrentRow(current.isValid() ? current.row() : -1);
        }
    }
    if (resync) {
        // The same lag applies to the current row, so it is also settled from the view after a
        // drain.
        m_ui.post([this] { resyncFromView(); });
    }
}

void ListView::resyncFromView() {
    // Draining first lines up the model's row numbers with the store before the view's selection
    // is copied back.
    drain();
    if (!m_widget) {
        return;
    }
    QItemSelectionModel* sel = m_widget->selectionModel();
    std::lock_guard lock(m_mutex);
    // A worker may change the store once drain has released the lock, so only rows that both the
    // model and the store have are copied.
    const int rows = std::min(m_model->modelRows(), m_rows.rowCount());
    for (int r = 0; r < rows; ++r) {
        m_rows.setSelected(r, sel->isRowSelected(r, QModelIndex()));
    }
    const QModelIndex cur = sel->currentIndex();
    m_rows.setCurrentRow(cur.isValid() ? cur.row() : -1);
}

}  // namespace lumaro::ui::qt
