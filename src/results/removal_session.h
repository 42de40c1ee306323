#pragma once

#include "results/instance.h"
#include "results/instance_search_runner.h"

#include <QObject>
#include <QStringList>
#include <QStringListModel>

#include <functional>

namespace brindle {

class Drives;
class FileRemover;
class Prompts;
class ScanResults;
class SoundCue;
class StatusBox;

// What the removal window holds and does: the search for every instance of
// the ticked names on every drive, the list of instances found, the one the
// user picked, and the deletions. The window only shows it and forwards the
// user's actions.
class RemovalSession : public QObject {
    Q_OBJECT
public:
    struct Services {
        ScanResults &results; // the CheckedProblemList
        const Drives &drives;
        DirectoryWalker &walker;
        FileRemover &remover;
        Prompts &prompts;
        StatusBox &statusBox; // the scan status box
        SoundCue &sound;
        ProtectedPaths protectedPaths;
    };

    static QString searchingText();
    static QString foundText();
    static QString noneFoundText();
    static QString allDeletedText();
    static QString deletedLine();
    static QString questionTitle();

    static QString disksBusyText();

    explicit RemovalSession(Services services, QObject *parent = nullptr);

    // The program runs one disk job at a time: begin() claims the disks for
    // a search (false while another job holds them), end() gives them back
    // when it is over. Without a gate the search always runs.
    void setDiskGate(std::function<bool()> begin, std::function<void()> end);

    // Searches every drive for every name of the CheckedProblemList. Does
    // nothing while a search runs: the running one stands.
    void InstanceSearch();
    bool isSearching() const { return m_runner.isRunning(); }

    // The InstanceList as the window shows it.
    QStringListModel &instanceModel() { return m_instanceModel; }
    const QList<Instance> &instances() const { return m_instances; }
    const QStringList &driveRootList() const { return m_driveRoots; }
    const QString &currentProblem() const { return m_currentProblem; }
    const Instance &selectedInstance() const { return m_selected; }
    const QString &statusLine() const { return m_statusLine; }

    // A click on an entry; a row out of range changes nothing.
    void selectInstance(int row);
    // The text CopyListBoxToClipBrd puts on the clipboard: every entry
    // followed by CR LF.
    QString clipboardText() const;
    // A manual scan empties the list when it starts.
    void clearInstanceList();

    // "Delete ALL Infections" and "Delete Individual File".
    void DeleteAllInstances();
    void DeleteSingleInstance();

Q_SIGNALS:
    void statusLineChanged(const QString &text);
    void searchingChanged(bool searching);
    void searchFinished();

private:
    void onSearchFinished(const QList<Instance> &instances);
    void setStatusLine(const QString &text);
    void setInstances(const QList<Instance> &instances);
    // Deletes one instance and tells the scan status box about a failure.
    bool deleteInstance(const Instance &instance);

    Services m_services;
    std::function<bool()> m_beginDiskJob;
    std::function<void()> m_endDiskJob;
    InstanceSearchRunner m_runner;
    QStringList m_driveRoots;
    QList<Instance> m_instances;
    QStringListModel m_instanceModel;
    QString m_currentProblem;
    Instance m_selected;
    QString m_statusLine;
};

} // namespace brindle
