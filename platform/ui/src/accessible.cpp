#include "ui/accessible.h"

#include "ui/wnd.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <map>

namespace ui {
namespace {

constexpr const char* kGraphicProperty = "ui_accessibleGraphic";

// Sources by window; an entry goes when its window does.
std::map<const QObject*, std::function<std::string()>>& ValueSources() {
    static std::map<const QObject*, std::function<std::string()>> sources;
    return sources;
}

// Axes by window, as the value sources.
std::map<const QObject*, std::vector<AccessibleAxis>>& Axes() {
    static std::map<const QObject*, std::vector<AccessibleAxis>> axes;
    return axes;
}

class GraphicArea : public QWidget {
public:
    GraphicArea(QWidget* parent, std::function<std::string()> description)
        : QWidget(parent), m_description(std::move(description)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setProperty(kGraphicProperty, true);
    }
    std::string Description() const { return m_description ? m_description() : std::string(); }

private:
    std::function<std::string()> m_description;
};

class GraphicAccessible : public QAccessibleWidget {
public:
    explicit GraphicAccessible(GraphicArea* w) : QAccessibleWidget(w, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return QString::fromStdString(static_cast<GraphicArea*>(widget())->Description());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* GraphicFactory(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->property(kGraphicProperty).toBool())
        return new GraphicAccessible(static_cast<GraphicArea*>(object));
    return nullptr;
}

} // namespace

void SetAccessibleValueSource(HWND control, std::function<std::string()> value) {
    QWidget* w = WidgetFromHwnd(control);
    if (!w)
        return;
    auto& sources = ValueSources();
    if (!value) {
        sources.erase(w);
        return;
    }
    if (sources.find(w) == sources.end())
        QObject::connect(w, &QObject::destroyed, [w] { ValueSources().erase(w); });
    sources[w] = std::move(value);
}

void SetAccessibleAxes(HWND control, std::vector<AccessibleAxis> axes) {
    QWidget* w = WidgetFromHwnd(control);
    if (!w)
        return;
    auto& all = Axes();
    if (axes.empty()) {
        all.erase(w);
        return;
    }
    if (all.find(w) == all.end())
        QObject::connect(w, &QObject::destroyed, [w] { Axes().erase(w); });
    all[w] = std::move(axes);
}

const std::vector<AccessibleAxis>* AccessibleAxesOf(HWND control) {
    QWidget* w = WidgetFromHwnd(control);
    auto& all = Axes();
    auto it = w ? all.find(w) : all.end();
    return it == all.end() ? nullptr : &it->second;
}

std::optional<std::string> AccessibleValueFromSource(HWND control) {
    QWidget* w = WidgetFromHwnd(control);
    auto& sources = ValueSources();
    auto it = w ? sources.find(w) : sources.end();
    if (it == sources.end())
        return std::nullopt;
    return it->second();
}

HWND AddAccessibleGraphic(HWND window, const RECT& rc, const std::string& name,
                          std::function<std::string()> description) {
    QWidget* parent = WidgetFromHwnd(window);
    if (!parent)
        return nullptr;
    static const bool installed = [] {
        QAccessible::installFactory(GraphicFactory);
        return true;
    }();
    (void)installed;
    auto* area = new GraphicArea(parent, std::move(description));
    area->setAccessibleName(QString::fromStdString(name));
    area->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    area->show();
    return HwndFromWidget(area);
}

} // namespace ui
