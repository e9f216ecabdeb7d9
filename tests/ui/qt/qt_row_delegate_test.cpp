// The list views' cell painting keeps each text laid out once; it must look as the style's own
// item painting does: the same pixels for plain, Chinese, markup-like and too-long names, in
// the normal and the selected state.
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "ui/qt/qt_fixture.h"
#include "ui/qt/row_delegate.h"

namespace lumaro::ui::qt {
namespace {

// A tree view as the lists are built, that hands out the options it paints its cells with.
class View : public QTreeView {
public:
    View() {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setIconSize(QSize(16, 16));
        setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    QStyleOptionViewItem cellOption() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
};

QImage paintCell(const QStyledItemDelegate& delegate, View& view, const QModelIndex& index,
                 bool selected) {
    QStyleOptionViewItem option = view.cellOption();
    option.rect = QRect(0, 0, 200, 20);
    option.state |= QStyle::State_Active | QStyle::State_Enabled;
    if (selected) {
        option.state |= QStyle::State_Selected;
    }
    option.widget = &view;
    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return n;
}

TEST(QtRowDelegate, CellsLookAsTheStyleDrawsThem) {
    ensureApplication();
    QStandardItemModel model;
    View view;
    view.setModel(&model);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkCyan);
    const QString names[] = {
        QStringLiteral("report.txt"), QStringLiteral("报告 2024（终稿）.doc"),
        QStringLiteral("<b>粗体</b>.html"),
        QStringLiteral("一个非常非常长的文件名称一个非常非常长的文件名称.txt")};
    for (const QString& name : names) {
        model.appendRow(new QStandardItem(QIcon(icon), name));
        model.appendRow(new QStandardItem(name));
    }
    QStyledItemDelegate styled;
    RowDelegate kept(nullptr);
    for (int row = 0; row < model.rowCount(); ++row) {
        for (bool selected : {false, true}) {
            const QModelIndex index = model.index(row, 0);
            // Twice: the second paint comes from the kept layout.
            for (int pass = 0; pass < 2; ++pass) {
                const QImage expected = paintCell(styled, view, index, selected);
                const QImage got = paintCell(kept, view, index, selected);
                EXPECT_EQ(differingPixels(expected, got), 0)
                    << index.data().toString().toStdString() << (selected ? " selected" : "");
            }
        }
    }
}

}  // namespace
}  // namespace lumaro::ui::qt
