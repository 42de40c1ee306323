#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace brindle {

// The program's secondary windows, by name. Each is made on first use by the
// factory registered for it (which also connects its closing steps), and the
// registry remembers the order in which they were loaded so that exit can
// unload them in that order.
class WindowRegistry {
public:
    using Factory = std::function<QWidget *()>;

    // Registers how the window `name` is made; it is not made yet.
    void add(const QString &name, Factory create);

    // The window, made hidden if it is not loaded yet; null for an unknown name.
    QWidget *load(const QString &name);
    // Loads the window, shows it without a modal wait and brings it to the front.
    QWidget *open(const QString &name);
    // The window if it is loaded, else null; never makes it.
    QWidget *loaded(const QString &name) const;

    template <class Window> Window *load(const QString &name)
    {
        return qobject_cast<Window *>(load(name));
    }
    template <class Window> Window *loaded(const QString &name) const
    {
        return qobject_cast<Window *>(loaded(name));
    }

    // Closes every loaded window in load order (each runs its own closing
    // steps), then any other top-level window of the program, such as a
    // notice or a progress window that a service showed, so that nothing
    // outlives the main window.
    void unloadAll(const QWidget *mainWindow);

private:
    QHash<QString, Factory> m_factories;
    QList<QPair<QString, QPointer<QWidget>>> m_loaded; // in load order
};

} // namespace brindle
