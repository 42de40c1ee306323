#pragma once

#include "core/windows/secondary_window.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace brindle {

class DefinitionDatabase;
class DefinitionUpdater;
class UpdateNarrator;

// "Get Updates": what the installed definitions are, and the button that
// fetches new ones. The window shows the updater's log, headers and
// progress; closing it stops a running download and empties the log. It
// reads the updater; starting and stopping go out as signals, to whoever
// drives the updater.
class UpdaterWindow : public SecondaryWindow {
    Q_OBJECT
public:
    UpdaterWindow(const DefinitionUpdater &updater, const UpdateNarrator &narrator,
                  const DefinitionDatabase &database, QWidget *parent);

    // The automatic schedule's update: the window comes to the front and the
    // update starts at once.
    void showAndStartUpdate();
    // Date, size and count of the installed database, read afresh.
    void refreshCaptions();

Q_SIGNALS:
    // "Configure Automatic Updates": the automatic update window should open.
    void configureAutomaticUpdatesRequested();
    // "Click here to begin the update process", or the automatic schedule's
    // update: the update should start.
    void updateRequested();
    // The window closes: a running definition download should stop.
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildCaptions();
    void buildDownloadArea();
    void buildFooter();
    void connectUpdater();
    void showProgress(int value, int maximum);
    // 0 of 0 to 100: nothing runs.
    void putProgressAtRest();

    const DefinitionUpdater &m_updater;
    const UpdateNarrator &m_narrator;
    const DefinitionDatabase &m_database;
    QLabel *m_date = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_count = nullptr;
    QLineEdit *m_headerBox = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace brindle
