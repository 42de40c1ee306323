#pragma once

#include "results/ignore_list_editor.h"
#include "results/removal_session.h"
#include "results/solution_options.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace brindle {

class AntiIgnoreWindow;
class AntivirusDeleteWindow;
class AttentionSink;
class DeleteConfirmWindow;
class SettingsStore;

// The ignore list and the removal for the main window, which forwards its
// links here: it holds their state and opens their windows on demand.
class ResultsWindows : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings; // AntiIgnore.txt
        StatusBox &scanStatusBox;
        AttentionSink &attention;
        Prompts &prompts;
        SoundCue &sound;
        const Drives &drives;
        DirectoryWalker &walker;
        FileRemover &remover;
        ScanResults &results;     // the report, the CheckedProblemList, the DetectionList
        QByteArray programFolder; // never searched for instances
    };

    // mainWindow: the windows open centred over it and close with it.
    ResultsWindows(Services services, QWidget *mainWindow);
    ~ResultsWindows() override;

    // "Open  / Edit  Ignore List", "Add Checked Problem To Ignore List" and
    // "Delete Checked Problem('s)".
    void OpenIgnoreWindow();
    void AddCheckedToIgnoreList();
    void DeleteCheckedProblems();
    // The Active Agent's offer of a detected name; the window stays as it is.
    void appendToLastResults(const QString &name);
    // A manual scan empties the removal window's list when it starts.
    void manualScanStarted() { m_removal.clearInstanceList(); }
    // Program exit: every window closes, the ignore list is saved.
    void closeAll();

    IgnoreListEditor &ignoreList() { return m_ignoreList; }
    RemovalSession &removal() { return m_removal; }
    // The windows while they are open, else null.
    AntiIgnoreWindow *ignoreWindow() const;
    DeleteConfirmWindow *confirmWindow() const;
    AntivirusDeleteWindow *deleteWindow() const;

private:
    void showIgnoreWindow();
    void showDeleteWindow();
    void place(QWidget *window);

    QPointer<QWidget> m_mainWindow;
    ScanResults &m_results;
    IgnoreListEditor m_ignoreList;
    SolutionOptions m_options;
    RemovalSession m_removal;
    QPointer<AntiIgnoreWindow> m_ignoreWindow;
    QPointer<DeleteConfirmWindow> m_confirmWindow;
    QPointer<AntivirusDeleteWindow> m_deleteWindow;
};

} // namespace brindle
