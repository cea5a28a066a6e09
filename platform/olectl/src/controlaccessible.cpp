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
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace olectl::detail {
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

const std::vector<ui::AccessibleAxis>* AxesOf(QWidget* w) {
    const auto* axes = w ? ui::AccessibleAxesOf(ui::HwndFromWidget(w)) : nullptr;
    return axes && !axes->empty() ? axes : nullptr;
}

// One axis of a control that stands for several numbers, as a slider of its own under it. It has
// no object: it reads and sets its axis through the container's functions each time.
class AxisAccessible : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    AxisAccessible(QWidget* control, int index) : m_control(control), m_index(index) {}

    bool isValid() const override { return Axis() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? m_control->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_control); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Slider; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const ui::AccessibleAxis* a = Axis();
        s.invisible = !m_control || !m_control->isVisible();
        s.disabled = !m_control || !m_control->isEnabled();
        s.readOnly = !a || !a->setValue;
        return s;
    }
    QRect rect() const override {
        if (!m_control)
            return {};
        return QRect(m_control->mapToGlobal(QPoint(0, 0)), m_control->size());
    }
    QString text(QAccessible::Text t) const override {
        const ui::AccessibleAxis* a = Axis();
        if (!a)
            return {};
        if (t == QAccessible::Name)
            return QString::fromStdString(a->name);
        if (t == QAccessible::Value)
            return QString::number(Read());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    QVariant currentValue() const override { return Read(); }
    void setCurrentValue(const QVariant& value) override {
        const ui::AccessibleAxis* a = Axis();
        if (!a || !a->setValue || !m_control || !m_control->isEnabled())
            return;
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok || !std::isfinite(wanted))
            return;
        a->setValue(static_cast<int>(std::lround(std::clamp<double>(wanted, a->minimum, a->maximum))));
    }
    QVariant maximumValue() const override { return Axis() ? Axis()->maximum : 0; }
    QVariant minimumValue() const override { return Axis() ? Axis()->minimum : 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ui::AccessibleAxis* Axis() const {
        const auto* axes = AxesOf(m_control);
        return axes && m_index < static_cast<int>(axes->size()) ? &(*axes)[m_index] : nullptr;
    }
    int Read() const {
        const ui::AccessibleAxis* a = Axis();
        return a && a->value ? a->value() : 0;
    }

    QPointer<QWidget> m_control;
    int m_index;
};

class ControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
    ~ControlAccessible() override {
        for (QAccessible::Id id : m_axes)
            QAccessible::deleteAccessibleInterface(id);
    }

    // A control with axes is a group of sliders, one for each.
    QAccessible::Role role() const override {
        return AxesOf(widget()) ? QAccessible::Grouping : RoleOf(Current().role);
    }
    int childCount() const override {
        const auto* axes = AxesOf(widget());
        return axes ? static_cast<int>(axes->size()) : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        const auto* axes = AxesOf(widget());
        if (!axes)
            return QAccessibleWidget::child(index);
        if (index < 0 || index >= static_cast<int>(axes->size()))
            return nullptr;
        while (static_cast<int>(m_axes.size()) <= index)
            m_axes.push_back(QAccessible::registerAccessibleInterface(
                new AxisAccessible(widget(), static_cast<int>(m_axes.size()))));
        return QAccessible::accessibleInterface(m_axes[index]);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        if (!AxesOf(widget()))
            return QAccessibleWidget::indexOfChild(c);
        for (size_t i = 0; i < m_axes.size(); ++i)
            if (QAccessible::accessibleInterface(m_axes[i]) == c)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (AxesOf(widget()))
            return rect().contains(x, y) ? child(0) : nullptr;
        return QAccessibleWidget::childAt(x, y);
    }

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
            // A group of axes says first what it stands for ("X 15, Z -20"), then what it does.
            if (AxesOf(widget()))
                if (auto v = ui::AccessibleValueFromSource(ui::HwndFromWidget(widget())))
                    return QString::fromStdString(*v) + u'\n' + widget()->toolTip();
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

    mutable std::vector<QAccessible::Id> m_axes;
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
            if (AxesOf(w))
                for (int i = 0; i < iface->childCount(); ++i)
                    if (QAccessibleInterface* axis = iface->child(i)) {
                        QAccessibleValueChangeEvent a(axis, axis->valueInterface()->currentValue());
                        QAccessible::updateAccessibility(&a);
                    }
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent s(w, changed);
            QAccessible::updateAccessibility(&s);
        },
        Qt::QueuedConnection);
}

} // namespace olectl::detail
