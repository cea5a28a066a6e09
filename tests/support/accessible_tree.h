#pragma once
// The accessibility tree under a window, as an assistive tool walks it.

#include <QAccessible>
#include <QWidget>

#include <string>
#include <vector>

namespace testenv {

// Every object under `top`, top first.
inline std::vector<QAccessibleInterface*> AccessibleTree(QWidget* top) {
    std::vector<QAccessibleInterface*> all;
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(top)};
    while (!todo.empty()) {
        QAccessibleInterface* i = todo.back();
        todo.pop_back();
        if (!i)
            continue;
        all.push_back(i);
        for (int c = 0; c < i->childCount(); ++c)
            todo.push_back(i->child(c));
    }
    return all;
}

// The object of `object` in the tree, nullptr when the walk does not reach it.
inline QAccessibleInterface* InTree(const std::vector<QAccessibleInterface*>& tree, QObject* object) {
    for (QAccessibleInterface* i : tree)
        if (i->object() == object)
            return i;
    return nullptr;
}

inline std::string AccessibleText(QAccessibleInterface* i, QAccessible::Text t) {
    return i ? i->text(t).toStdString() : std::string("(not in the tree)");
}

} // namespace testenv
