#pragma once
// Controls of a window found by their object names, as the tests address them.

#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

// The child of `root` named `name` of type T; throws (failing the test) when there is none.
template <class T> T* controle(const QWidget* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name);
    return found;
}

// The child of `root` of type T (a tab widget, a list panel; classes without their own
// meta-object, so told apart by their C++ type).
template <class T> T* filho(const QWidget* root)
{
    if (root)
        for (QWidget* w : root->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(w))
                return found;
    throw std::runtime_error("no child of the asked type");
}
