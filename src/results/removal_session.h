#pragma once

#include "quarantine/quarantine_store.h"
#include "results/instance.h"
#include "results/instance_search_runner.h"

#include <QObject>
#include <QStringList>
#include <QStringListModel>

#include <functional>

namespace brindle {

class DiskJobCoordinator;
class Drives;
class FileRemover;
class Prompts;
class ReportModel;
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
        const ReportModel &report; // its CheckedProblemList names what is searched
        const Drives &drives;
        DirectoryWalker &walker;
        FileRemover &remover;
        Prompts &prompts;
        StatusBox &statusBox; // the scan status box
        SoundCue &sound;
        ProtectedPaths protectedPaths;
        // The one coordinator of disk jobs: a search waits while another
        // job holds the disks. Without one the search always runs at once.
        DiskJobCoordinator *diskJobs = nullptr;
        // Where what is removed is kept, so that it can be given back. Without
        // one the files are only deleted.
        QuarantineStore *quarantine = nullptr;
        // The folders the search never enters, asked as each search starts.
        std::function<QList<QByteArray>()> excludedFolders;
    };

    static QString searchingText();
    static QString foundText();
    static QString noneFoundText();
    static QString allDeletedText();
    static QString deletedLine();
    static QString questionTitle();

    static QString waitingText();
    // After the status lines of a removal: how many files the quarantine now
    // keeps for the user, for how many days, and where it is opened.
    static QString keptLine(int count, int days);

    explicit RemovalSession(Services services, QObject *parent = nullptr);

    // Searches every drive for every name of the CheckedProblemList. While
    // another disk job runs, the search waits and starts as soon as the
    // disks are free. Does nothing while a search runs or waits: that one
    // stands.
    void searchInstances();
    // True while a search runs or waits for the disks.
    bool isSearching() const { return m_runner.isRunning() || m_waiting; }
    bool isWaiting() const { return m_waiting; }

    // The InstanceList as the window shows it.
    const QStringListModel &instanceModel() const { return m_instanceModel; }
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
    // The removal window closed: its lists are discarded, a waiting search
    // will not start, and the next window starts empty.
    void discard();

    // "Delete ALL Infections" and "Delete Individual File".
    void deleteAllInstances();
    void deleteSingleInstance();

Q_SIGNALS:
    void statusLineChanged(const QString &text);
    void searchingChanged(bool searching);
    void searchFinished();
    // A file was taken away: into the quarantine, or deleted.
    void fileRemoved(const QByteArray &path, bool keptInQuarantine);

private:
    void startSearch();
    void onSearchFinished(const QList<Instance> &instances);
    void setStatusLine(const QString &text);
    void setInstances(const QList<Instance> &instances);
    // Takes one instance away (kept in the quarantine, or deleted where it
    // cannot be kept) and tells the scan status box about a failure.
    enum class Removal { Kept, Deleted, Stayed };
    Removal removeInstance(const Instance &instance);
    Removal takeAway(const Instance &instance);
    Removal keepInstance(const Instance &instance);
    // All of them at once: the quarantine keeps its files in one batch.
    QList<Removal> removeInstances(const QList<Instance> &instances);
    Removal settleKeep(const Instance &instance, const QuarantineStore::KeepResult &kept);
    // How the instance came to be searched for, in the words of its record.
    QString detectionWords(const Instance &instance) const;
    // The kept line, when this removal kept any file.
    void tellKept(int kept);

    Services m_services;
    InstanceSearchRunner m_runner;
    bool m_waiting = false;
    bool m_dropRunningResult = false; // the window closed while its search ran
    QStringList m_driveRoots;
    QList<Instance> m_instances;
    QStringListModel m_instanceModel;
    QString m_currentProblem;
    Instance m_selected;
    QString m_statusLine;
};

} // namespace brindle
