// Hosted controls as assistive technology sees them: the control says what kind it is and what it
// shows (GetAccessibleInfo); the container names it (the label it shows for it) and may read its
// value in its own terms (ui::SetAccessibleValueSource).

#include "controlaccessible.h"

#include "olectl/olecontrol.h"
#include "ui/accessible.h"
#include "ui/wnd.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ole::detail {
namespace {

using Info = COleControl::AccessibleInfo;

constexpr const char* kPendingProperty = "ole_accessibleValuePending";

COleControl* ControlOf(const QObject* o) {
    return o ? static_cast<COleControl*>(o->property(kControlProperty).value<void*>()) : nullptr;
}

QAccessible::Role RoleOf(Info::Role r) {
    switch (r) {
    case Info::Role::PushButton:
        return QAccessible::Button;
    case Info::Role::ToggleButton:
        // As Qt shows its own checkable buttons: the role carries "it has a state" to every tool.
        return QAccessible::CheckBox;
    case Info::Role::Position:
        return QAccessible::Slider;
    case Info::Role::Number:
        return QAccessible::StaticText;
    case Info::Role::SpinBox:
        return QAccessible::SpinBox;
    case Info::Role::Client:
        break;
    }
    return QAccessible::Client;
}

class ControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::Role role() const override { return RoleOf(Current().role); }

    QString text(QAccessible::Text t) const override {
        COleControl* ctl = ControlOf(widget());
        switch (t) {
        case QAccessible::Name:
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return ctl ? QString::fromStdString(ctl->InternalGetText()) : QString();
        case QAccessible::Value:
            if (auto v = ui::AccessibleValueFromSource(ui::HwndFromWidget(widget())))
                return QString::fromStdString(*v);
            return QString::fromStdString(Current().value);
        case QAccessible::Description:
            if (!widget()->accessibleDescription().isEmpty())
                return widget()->accessibleDescription();
            return widget()->toolTip();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const Info info = Current();
        COleControl* ctl = ControlOf(widget());
        if (ctl && !ctl->GetEnabled()) {
            s.disabled = true;
            s.focusable = false;
        }
        if (info.role == Info::Role::ToggleButton) {
            s.checkable = true;
            s.checked = info.checked;
        }
        if (info.role == Info::Role::Number)
            s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface && Current().number)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Value interface (read-only: the control's own input changes it).
    QVariant currentValue() const override { return Current().number.value_or(0); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Current().maximum; }
    QVariant minimumValue() const override { return Current().minimum; }
    QVariant minimumStepSize() const override { return 1; }

    // A button is pressed by assistive technology as by the pointer: a click in its middle.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const Info::Role r = Current().role;
        if (r == Info::Role::PushButton)
            names.prepend(pressAction());
        else if (r == Info::Role::ToggleButton)
            names.prepend(toggleAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QWidget* w = widget();
        const QPointF centre(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, w->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }

private:
    Info Current() const {
        COleControl* ctl = ControlOf(widget());
        return ctl ? ctl->GetAccessibleInfo() : Info{};
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (object && object->isWidgetType() && ControlOf(object))
        return new ControlAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Each control library carries its own copy of the control base: its factory must go before the
// library's code does.
struct Registration {
    Registration() { QAccessible::installFactory(Factory); }
    ~Registration() { QAccessible::removeFactory(Factory); }
};

} // namespace

void EnsureAccessibleFactory() {
    static Registration registration;
}

void AccessibleValueChanged(QWidget* w) {
    if (!w || !QAccessible::isActive() || w->property(kPendingProperty).toBool())
        return;
    // Told once the call has run its course: the container's own reading of the value (a pad's
    // position) is up to date only when the whole change is through.
    w->setProperty(kPendingProperty, true);
    QMetaObject::invokeMethod(
        w,
        [w] {
            w->setProperty(kPendingProperty, false);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            if (!iface)
                return;
            QAccessibleValueChangeEvent e(w, iface->text(QAccessible::Value));
            QAccessible::updateAccessibility(&e);
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent s(w, changed);
            QAccessible::updateAccessibility(&s);
        },
        Qt::QueuedConnection);
}

} // namespace ole::detail
