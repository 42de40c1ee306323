#include "scan/windows/scan_progress_presenter.h"

#include "core/windows/window_manager.h"
#include "scan/scan_engine.h"
#include "scan/windows/scan_progress_window.h"

namespace brindle {

ScanProgressPresenter::ScanProgressPresenter(const ScanEngine &scan, WindowManager &windows,
                                             QObject *parent)
    : QObject(parent), m_windows(windows)
{
    // Centred on the screen, of no other window: a window of its own.
    windows.add(WindowId::ScanProgress, [] { return new ScanProgressWindow; });
    connect(&scan, &ScanEngine::started, this, [this](DiskJob job) {
        // The Active Agent's passes run without a progress window.
        if (job != DiskJob::AgentPass)
            open();
    });
    connect(&scan, &ScanEngine::finished, this, &ScanProgressPresenter::close);
    connect(&scan, &ScanEngine::searchStarted, this,
            [this](const QString &, const QString &typeText) {
                if (ScanProgressWindow *shown = window()) {
                    shown->startClock();
                    shown->setTypeText(typeText);
                }
            });
    connect(&scan, &ScanEngine::progress, this,
            [this](const QString &currentFile, const QString &typeText) {
                if (ScanProgressWindow *shown = window()) {
                    shown->setTypeText(typeText);
                    shown->setCurrentFile(currentFile);
                }
            });
}

ScanProgressPresenter::~ScanProgressPresenter()
{
    delete m_window;
}

ScanProgressWindow *ScanProgressPresenter::window() const
{
    return m_window;
}

void ScanProgressPresenter::open()
{
    // Shown without taking the keyboard from the window the user works in.
    m_window = m_windows.load<ScanProgressWindow>(WindowId::ScanProgress);
    m_window->show();
    m_window->raise();
}

void ScanProgressPresenter::close()
{
    if (ScanProgressWindow *shown = window()) {
        shown->stopClock();
        shown->close(); // destroys it
    }
}

} // namespace brindle
