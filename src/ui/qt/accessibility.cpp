#include "ui/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace lumaro::ui::qt {

namespace {

// The dynamic property that marks a label as a status-bar part.
constexpr const char* kStatusPartProperty = "lumaroStatusPart";

// A status part reads as its fixed name ("连接状态") with the shown text as value and
// description; Qt's own label interface would offer only one of the two as its name.
class StatusPartAccessible : public QAccessibleWidget {
public:
    explicit StatusPartAccessible(QLabel* part)
        : QAccessibleWidget(part, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return widget()->accessibleName();
            case QAccessible::Value:
            case QAccessible::Description:
                return static_cast<QLabel*>(widget())->text();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* statusPartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object != nullptr &&
        object->property(kStatusPartProperty).toBool()) {
        return new StatusPartAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

// The label's text without the colon that ends it on screen.
QString withoutTrailingColon(QString text) {
    while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text.trimmed();
}

}  // namespace

void nameAfterLabel(QLabel* label, QWidget* control) {
    if (label == nullptr || control == nullptr) {
        return;
    }
    label->setBuddy(control);
    control->setAccessibleName(withoutTrailingColon(label->text()));
}

void markStatusPart(QLabel* part, const QString& name) {
    static const bool installed = [] {
        QAccessible::installFactory(statusPartFactory);
        return true;
    }();
    (void)installed;
    // Set before any interface of the label is asked for: interfaces are cached per object.
    part->setProperty(kStatusPartProperty, true);
    part->setAccessibleName(name);
}

void announceStatusPartText(QLabel* part) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleValueChangeEvent value(part, part->text());
    QAccessible::updateAccessibility(&value);
    QAccessibleEvent description(part, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

}  // namespace lumaro::ui::qt
