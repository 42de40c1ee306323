#include "results/windows/results_windows.h"

#include "results/scan_results.h"
#include "results/windows/anti_ignore_window.h"
#include "results/windows/antivirus_delete_window.h"
#include "results/windows/delete_confirm_window.h"

#include <QScreen>

namespace brindle {

ResultsWindows::ResultsWindows(Services services, QWidget *mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_results(services.results),
      m_ignoreList(services.settings, services.scanStatusBox),
      m_options(services.results, m_ignoreList, services.attention),
      m_removal({services.results, services.drives, services.walker, services.remover,
                 services.prompts, services.scanStatusBox, services.sound,
                 ProtectedPaths(services.programFolder)})
{
    connect(&m_options, &SolutionOptions::ignoreWindowRequested, this,
            &ResultsWindows::showIgnoreWindow);
    connect(&m_options, &SolutionOptions::deleteConfirmationRequested, this, [this] {
        if (!m_confirmWindow) {
            m_confirmWindow = new DeleteConfirmWindow(m_mainWindow);
            connect(m_confirmWindow, &DeleteConfirmWindow::proceed, this,
                    &ResultsWindows::showDeleteWindow);
        }
        m_confirmWindow->show();
        m_confirmWindow->raise();
        m_confirmWindow->activateWindow();
    });
}

ResultsWindows::~ResultsWindows()
{
    // The windows show this object's lists: they go first.
    delete m_confirmWindow;
    delete m_deleteWindow;
    delete m_ignoreWindow;
}

AntiIgnoreWindow *ResultsWindows::ignoreWindow() const
{
    return m_ignoreWindow;
}

DeleteConfirmWindow *ResultsWindows::confirmWindow() const
{
    return m_confirmWindow;
}

AntivirusDeleteWindow *ResultsWindows::deleteWindow() const
{
    return m_deleteWindow;
}

void ResultsWindows::OpenIgnoreWindow()
{
    m_options.OpenIgnoreWindow();
}

void ResultsWindows::AddCheckedToIgnoreList()
{
    m_options.AddCheckedToIgnoreList();
}

void ResultsWindows::DeleteCheckedProblems()
{
    m_options.DeleteCheckedProblems();
}

void ResultsWindows::appendToLastResults(const QString &name)
{
    m_ignoreList.appendLastResult(name, m_results.detectionList());
}

void ResultsWindows::closeAll()
{
    if (m_confirmWindow)
        m_confirmWindow->close();
    if (m_deleteWindow)
        m_deleteWindow->close();
    if (m_ignoreWindow)
        m_ignoreWindow->close();
    // A list that could not be saved has been told about; at exit it goes.
    delete m_ignoreWindow;
    if (m_ignoreList.exists())
        m_ignoreList.saveAndDiscard();
}

void ResultsWindows::showIgnoreWindow()
{
    if (!m_ignoreWindow) {
        m_ignoreWindow = new AntiIgnoreWindow(m_ignoreList, m_mainWindow);
        place(m_ignoreWindow);
    }
    m_ignoreWindow->show();
    m_ignoreWindow->raise();
    m_ignoreWindow->activateWindow();
}

void ResultsWindows::showDeleteWindow()
{
    if (!m_deleteWindow) {
        m_deleteWindow = new AntivirusDeleteWindow(m_removal, m_mainWindow);
        place(m_deleteWindow);
        m_deleteWindow->show();
    } else {
        // Already open: showing it again is a new search, like a first showing.
        m_deleteWindow->raise();
        m_removal.InstanceSearch();
    }
    m_deleteWindow->activateWindow();
}

void ResultsWindows::place(QWidget *window)
{
    window->adjustSize();
    const QRect over =
        m_mainWindow ? m_mainWindow->frameGeometry() : window->screen()->availableGeometry();
    window->move(over.center() - window->rect().center());
}

} // namespace brindle
