#pragma once
// RowDelegate: paints the cells of the list views as the style's own item painting does (row
// background and selection, icon, text in the palette's colours, focus frame), but keeps each
// cell text laid out once: painting a row again (on every resize, scroll or selection change)
// draws the kept glyphs instead of shaping the text anew. UI thread only.
#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace lumaro::ui::qt {

class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The text laid out in `font`, from the cache.
    const QStaticText& laidOut(const QString& text, const QFont& font) const;
    void drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QRect& area) const;

    // Enough for every cell on the screen many times over.
    static constexpr int kCachedTexts = 4096;
    mutable QCache<QString, QStaticText> m_texts{kCachedTexts};
    mutable QFont m_font;  // the font the cached texts are laid out in
};

}  // namespace lumaro::ui::qt
