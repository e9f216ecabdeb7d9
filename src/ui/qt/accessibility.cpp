#include "ui/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace lumaro::ui::qt {

namespace {

// The dynamic property that marks a label as a status-bar part.
constexpr const char* kStatusPartProperty = "lumaroStatusPart";
// The dynamic property that marks a combo box whose text is only picked from its list.
constexpr const char* kListComboProperty = "lumaroListComboBox";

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

// A combo box to pick from reads as its label's name with the picked item as its value. Qt's
// own interface names such a box by its current text on Linux, so a screen reader would say
// "FTP" and not what the box is for.
class ListComboAccessible : public QAccessibleWidget {
public:
    explicit ListComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return widget()->accessibleName();
            case QAccessible::Value:
                return static_cast<QComboBox*>(widget())->currentText();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            static_cast<QComboBox*>(widget())->showPopup();
        }
    }
};

QAccessibleInterface* controlsFactory(const QString& className, QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (className == QLatin1String("QLabel") && object->property(kStatusPartProperty).toBool()) {
        return new StatusPartAccessible(static_cast<QLabel*>(object));
    }
    if (className == QLatin1String("QComboBox") && object->property(kListComboProperty).toBool()) {
        return new ListComboAccessible(static_cast<QComboBox*>(object));
    }
    return nullptr;
}

void installControlsFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(controlsFactory);
        return true;
    }();
    (void)installed;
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

void markListComboBox(QComboBox* box) {
    installControlsFactory();
    box->setProperty(kListComboProperty, true);
}

void markStatusPart(QLabel* part, const QString& name) {
    installControlsFactory();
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
