#include "core/windows/window_manager.h"

#include <QApplication>
#include <QScreen>

namespace brindle {

void WindowManager::add(WindowId id, Factory create)
{
    m_factories[id] = std::move(create);
}

QWidget *WindowManager::loaded(WindowId id) const
{
    for (const auto &[loadedId, window] : m_loaded) {
        if (loadedId == id)
            return window;
    }
    return nullptr;
}

QWidget *WindowManager::load(WindowId id)
{
    if (QWidget *window = loaded(id))
        return window;
    const auto factory = m_factories.find(id);
    if (factory == m_factories.end())
        return nullptr;
    QWidget *window = factory->second();
    // A window that was destroyed (closed with delete-on-close) is made afresh.
    m_loaded.removeIf([id](const auto &entry) { return entry.first == id; });
    if (window)
        m_loaded.append({id, window});
    return window;
}

QWidget *WindowManager::open(WindowId id)
{
    QWidget *window = load(id);
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

void WindowManager::unloadAll(const QWidget *mainWindow)
{
    // A window's closing steps may load another window: the list is copied first.
    const auto loadedWindows = m_loaded;
    for (const auto &entry : loadedWindows) {
        if (entry.second)
            entry.second->close();
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != mainWindow && window->isVisible())
            window->close();
    }
}

void WindowManager::centreOver(QWidget *window, const QWidget *over)
{
    window->adjustSize();
    const QRect screen = window->screen()->availableGeometry();
    QRect placed = window->rect();
    placed.moveCenter(over ? over->frameGeometry().center() : screen.center());
    // A window taller or wider than the one it is centred over would stand
    // partly off the screen: it is kept on it, its top left corner first
    // when it is larger than the screen.
    placed.moveLeft(qMax(screen.left(), qMin(placed.left(), screen.right() + 1 - placed.width())));
    placed.moveTop(qMax(screen.top(), qMin(placed.top(), screen.bottom() + 1 - placed.height())));
    window->move(placed.topLeft());
}

} // namespace brindle
