#pragma once

#include "core/windows/window_id.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace brindle {

// The program's one way to make, find and close its secondary windows. Each
// window is made on first use by the factory registered for it (which also
// connects it to the logic it shows); a window that was destroyed when it
// closed is made afresh the next time it is needed. The manager remembers
// the order in which the windows were loaded, so that exit unloads them in
// that order.
class WindowManager {
public:
    // How a window is made; it may give null when the window refuses to load.
    using Factory = std::function<QWidget *()>;

    // Registers how the window is made; it is not made yet.
    void add(WindowId id, Factory create);

    // The window, made hidden if it is not loaded yet; null when no factory
    // is registered for it.
    QWidget *load(WindowId id);
    // Loads the window, shows it without a modal wait and brings it to the front.
    QWidget *open(WindowId id);
    // The window if it is loaded, else null; never makes it.
    QWidget *loaded(WindowId id) const;

    template <class Window> Window *load(WindowId id) { return qobject_cast<Window *>(load(id)); }
    template <class Window> Window *loaded(WindowId id) const
    {
        return qobject_cast<Window *>(loaded(id));
    }

    // Closes every loaded window in load order (each runs its own closing
    // steps), then any other top-level window of the program, such as a
    // notice that a service showed, so that nothing outlives the main window.
    void unloadAll(const QWidget *mainWindow);

    // Places a window centred over another one (the screen when none), and
    // wholly on the screen.
    static void centreOver(QWidget *window, const QWidget *over);

private:
    std::map<WindowId, Factory> m_factories;
    QList<std::pair<WindowId, QPointer<QWidget>>> m_loaded; // in load order
};

} // namespace brindle
