/*
 * Paints one list cell as the style's item painting does: panel and selection background, a
 * vertically centred icon, text in the palette colour for its state, and a focus frame. Texts that
 * fit their column are drawn from a cache of prepared QStaticText, keyed by text and valid for one
 * font; texts too wide are elided and drawn directly.
 */
#include "ui/qt/row_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace lumaro::ui::qt {

namespace {

// A disabled cell takes Disabled colours whatever the window's state; an enabled cell in an
// inactive window takes Inactive ones.
QPalette::ColorGroup colourGroup(const QStyleOptionViewItem& opt) {
    if (!(opt.state & QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return (opt.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

}  // namespace

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    // The same margin comes off both sides of the cell, one pixel more than the style's focus
    // frame margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect text = opt.rect.adjusted(margin, 0, -margin, 0);
    if (opt.features & QStyleOptionViewItem::HasDecoration) {
        const QSize size = opt.decorationSize;
        // Centred vertically: a 16-pixel icon in a 24-pixel row starts 4 pixels below the row's
        // top.
        const QRect icon(
            QPoint(text.left(), opt.rect.top() + (opt.rect.height() - size.height()) / 2), size);
        QIcon::Mode mode = QIcon::Normal;
        if (!(opt.state & QStyle::State_Enabled)) {
            mode = QIcon::Disabled;
        } else if (opt.state & QStyle::State_Selected) {
            mode = QIcon::Selected;
        }
        opt.icon.paint(painter, icon, Qt::AlignCenter, mode, QIcon::Off);
        // The text then starts past the icon, with a gap of two margins.
        text.setLeft(icon.right() + 1 + 2 * margin);
    }
    if (opt.features & QStyleOptionViewItem::HasDisplay) {
        drawText(painter, opt, text);
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base option fields (rect, state, palette and so on) into the focus frame
        // option.
        focus.QStyleOption::operator=(opt);
        const bool selected = opt.state & QStyle::State_Selected;
        focus.backgroundColor =
            opt.palette.color(colourGroup(opt), selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

void RowDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& opt,
                           const QRect& area) const {
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(
        opt.palette.color(colourGroup(opt), selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const QStaticText& laid = laidOut(opt.text, opt.font);
    if (laid.size().width() <= area.width()) {
        const qreal top = area.top() + (area.height() - laid.size().height()) / 2;
        painter->drawStaticText(QPointF(area.left(), top), laid);
        return;
    }
    // Too wide for its column: cut with an ellipsis, as the style does.
    const QString cut = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cut);
}

const QStaticText& RowDelegate::laidOut(const QString& text, const QFont& font) const {
    // The cache is keyed by text alone, so a change of font empties it.
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    if (QStaticText* kept = m_texts.object(text)) {
        return *kept;
    }
    auto* laid = new QStaticText(text);
    laid->setTextFormat(Qt::PlainText);  // a name such as "<b>x</b>" is shown as it is
    laid->prepare(QTransform(), font);
    // The cache owns the text from here; the returned reference lasts only until a later insert
    // evicts it.
    m_texts.insert(text, laid);
    return *laid;
}

}  // namespace lumaro::ui::qt
