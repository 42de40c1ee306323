#include "scan/windows/scan_progress_presenter.h"

#include "scan/scan_procedure.h"
#include "scan/windows/scan_progress_window.h"

namespace brindle {

ScanProgressPresenter::ScanProgressPresenter(ScanProcedure &procedure, QObject *parent)
    : QObject(parent)
{
    connect(&procedure, &ScanProcedure::started, this, [this](ScanKind kind) {
        // The Active Agent's passes run without a progress window.
        if (kind != ScanKind::AgentPass)
            open();
    });
    connect(&procedure, &ScanProcedure::finished, this, &ScanProgressPresenter::close);
    connect(&procedure, &ScanProcedure::searchStarted, this,
            [this](const QString &, const QString &typeText) {
                if (m_window) {
                    m_window->startClock();
                    m_window->setTypeText(typeText);
                }
            });
    connect(&procedure, &ScanProcedure::progress, this,
            [this](const QString &currentFile, const QString &typeText) {
                if (m_window) {
                    m_window->setTypeText(typeText);
                    m_window->setCurrentFile(currentFile);
                }
            });
}

ScanProgressPresenter::~ScanProgressPresenter()
{
    delete m_window;
}

void ScanProgressPresenter::open()
{
    if (!m_window)
        m_window = new ScanProgressWindow;
    m_window->show();
    m_window->raise();
}

void ScanProgressPresenter::close()
{
    if (m_window) {
        m_window->stopClock();
        m_window->close(); // destroys it
    }
}

} // namespace brindle
