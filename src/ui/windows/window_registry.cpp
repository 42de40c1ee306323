#include "ui/windows/window_registry.h"

#include <QApplication>

namespace brindle {

void WindowRegistry::add(const QString &name, Factory create)
{
    m_factories.insert(name, std::move(create));
}

QWidget *WindowRegistry::loaded(const QString &name) const
{
    for (const auto &[loadedName, window] : m_loaded) {
        if (loadedName == name)
            return window;
    }
    return nullptr;
}

QWidget *WindowRegistry::load(const QString &name)
{
    if (QWidget *window = loaded(name))
        return window;
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.cend())
        return nullptr;
    QWidget *window = (*factory)();
    // A window that was destroyed (closed with delete-on-close) is made afresh.
    m_loaded.removeIf([&name](const auto &entry) { return entry.first == name; });
    m_loaded.append({name, window});
    return window;
}

QWidget *WindowRegistry::open(const QString &name)
{
    QWidget *window = load(name);
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

void WindowRegistry::unloadAll(const QWidget *mainWindow)
{
    for (const auto &[name, window] : m_loaded) {
        if (window)
            window->close();
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != mainWindow && window->isVisible())
            window->close();
    }
}

} // namespace brindle
