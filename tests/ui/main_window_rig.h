#pragma once

#include "program/program.h"
#include "program/program_parts.h"
#include "support/event_deadline.h"
#include "support/recording_notifications.h"
#include "support/watched_walker.h"
#include "ui/windows/main_window.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace brindle::test {

// The secondary windows are children of the main window and reuse control
// names, so only controls shown in the main window itself count.
template <typename Control> Control *onMainWindow(QWidget *mainWindow, const QString &objectName)
{
    for (Control *control : mainWindow->findChildren<Control *>(objectName)) {
        if (control->window() == mainWindow)
            return control;
    }
    return nullptr;
}

// The program and its main window over a temporary program folder, real
// walks and files, scripted prompts and recorded sounds and notices, driven
// through the window's controls as a user would.
class MainWindowRig : protected ProgramParts<WatchedWalker> {
protected:
    // A program folder of 250 definitions, the agent off, automatic updates
    // and the hourly schedule on; then the window is loaded and shown.
    void startWindow();
    // The program and its window made afresh over the folder as it stands now.
    void createWindow();
    void stopWindow();

    MainWindow &window() { return *m_window; }
    // Clicks a shown control of the main window by its documented name.
    void click(const QString &objectName);
    QString labelText(const QString &objectName);

    RecordingNotifications m_notifications;
    // The guard's service as the program is to see it (none: not installed).
    std::optional<GuardService::Commands> m_guardCommands;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<MainWindow> m_window;
};

inline void MainWindowRig::createWindow()
{
    m_window.reset();
    ProgramServices services = programServices();
    services.notifications = &m_notifications;
    if (m_guardCommands)
        services.guardCommands = m_guardCommands;
    m_program = std::make_unique<Program>(services);
    m_window = std::make_unique<MainWindow>(*m_program);
}

inline void MainWindowRig::startWindow()
{
    m_folder = std::make_unique<TempProgramFolder>();
    writeDefinitions(*m_folder, 250);
    writeRegistryCodes(*m_folder, {QStringLiteral("{1}"), QStringLiteral("{2}")});
    m_folder->write(QStringLiteral("realtime.txt"), "\"OFF\"\r\n");
    m_folder->write(QStringLiteral("audio.txt"), "\"ONTemp\"\r\n");
    m_folder->write(QStringLiteral("Autodatestatus.txt"), "\"ON\"\r\n");
    m_folder->write(QStringLiteral("Autodatetime.txt"), "\"1200\"\r\n");
    m_folder->write(QStringLiteral("AutoScanType.txt"), "\"hour\"\r\n");
    m_folder->write(QStringLiteral("AutoScanTime.txt"), "\"1200\"\r\n");
    m_settings = std::make_unique<SettingsStore>(m_folder->path());
    m_database =
        std::make_unique<DefinitionDatabase>(m_folder->path(), QStringLiteral("pelltower9"));
    m_prompts.shown.clear();
    m_diskJobs = std::make_unique<DiskJobCoordinator>(); // the tests hold the disks through it
    createWindow();
    m_window->load();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), brindle::test::deadlineMs()));
}

inline void MainWindowRig::stopWindow()
{
    m_window.reset();
    m_program.reset();
    m_diskJobs.reset();
}

inline void MainWindowRig::click(const QString &objectName)
{
    auto *button = onMainWindow<QAbstractButton>(m_window.get(), objectName);
    QVERIFY2(button, qPrintable(objectName));
    QVERIFY2(button->isVisible(), qPrintable(objectName + QStringLiteral(" is hidden")));
    QCOMPARE(button->accessibleName().isEmpty(), false);
    button->click();
}

inline QString MainWindowRig::labelText(const QString &objectName)
{
    if (auto *label = onMainWindow<QLabel>(m_window.get(), objectName))
        return label->text();
    if (auto *button = onMainWindow<QAbstractButton>(m_window.get(), objectName))
        return button->text();
    return QStringLiteral("<no control %1>").arg(objectName);
}

} // namespace brindle::test
