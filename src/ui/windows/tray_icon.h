#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace brindle {

class Program;

// The icon in the desktop's tray (StatusNotifierItem where the desktop has a
// watcher, the X11 tray elsewhere): the protection at a glance in its tool
// tip and at the top of its menu, and the menu's doors: the window, Start
// Scan, the Active Agent on or off, Exit Program. It reads the program's
// views and changes it only through its commands; the window is reached
// through the two requests.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(Program &program, QObject *parent = nullptr);
    ~TrayIcon() override;

    void show();
    // The tool tip: the program's name and one line per protection.
    QString toolTip() const;

Q_SIGNALS:
    void windowRequested();
    void startScanRequested();

private:
    void buildMenu();
    void refresh();

    Program &m_program;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QList<QAction *> m_stateLines;
    QAction *m_agentAction = nullptr;
};

} // namespace brindle
