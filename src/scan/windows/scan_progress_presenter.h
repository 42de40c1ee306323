#pragma once

#include <QObject>
#include <QPointer>

namespace brindle {

class ScanEngine;
class ScanProgressWindow;
class WindowManager;

// Shows a scan engine's progress in the "Scan in Progress" window: a fresh
// window (its time at "0") for every scan but the Active Agent's passes,
// closed and destroyed when the scan ends. The window is one of the window
// manager's, so that exit closes it with the others.
class ScanProgressPresenter : public QObject {
    Q_OBJECT
public:
    ScanProgressPresenter(const ScanEngine &scan, WindowManager &windows,
                          QObject *parent = nullptr);
    ~ScanProgressPresenter() override; // a window still open has no parent to go with
    ScanProgressWindow *window() const;

private:
    void open();
    void close();

    WindowManager &m_windows;
    QPointer<ScanProgressWindow> m_window; // the one the manager made for this scan
};

} // namespace brindle
