#include "results/removal_session.h"

#include "core/sound_cue.h"
#include "core/status_box.h"
#include "platform/drives.h"
#include "platform/file_remover.h"
#include "platform/prompts.h"
#include "quarantine/quarantine_store.h"
#include "scan/disk_job_coordinator.h"
#include "scan/report_model.h"

#include <QSet>

#include <sys/stat.h>

namespace brindle {

namespace {

QString messageTitle()
{
    return QStringLiteral("Brindle Antivirus and Antispyware");
}

QString deleteAllQuestion()
{
    return QStringLiteral(
        "Attention, you are about to delete detected files off of your computer, proceed with "
        "caution. Dunmarrow takes NO reponsibility for any usage of this program. Do you want to "
        "proceed with with deleting multiple files from your computer?");
}

QString deleteOneQuestion(const QString &problem)
{
    return QStringLiteral("Attention, you are about to delete detected files off of your "
                          "computer, proceed with caution. Dunmarrow takes NO reponsibility for "
                          "any usage of this program Do you want to proceed with with deleting ") +
           problem + QStringLiteral("?");
}

QString pickFirstText()
{
    return QStringLiteral("Before  the antivirus and antispyware scanner can delete files, you "
                          "need to click on the ones you would like to delete.");
}

QString notDeletedLine(const Instance &instance, const QString &reason)
{
    return QStringLiteral("Detected file could not be deleted: ") + instance.text +
           QStringLiteral(" (") + reason + QStringLiteral(")");
}

QString deletedNotKeptLine(const Instance &instance, const QString &reason)
{
    return QStringLiteral("Detected file could not be kept in the quarantine and was deleted: ") +
           instance.text + QStringLiteral(" (") + reason + QStringLiteral(")");
}

} // namespace

QString RemovalSession::keptLine(int count, int days)
{
    return QStringLiteral("Kept in the quarantine for %1 days: %2 file(s). Open the quarantine "
                          "from the Quarantine link under Solution Options, from the removal "
                          "window, or with brindle-quarantine.")
        .arg(days)
        .arg(count);
}

QString RemovalSession::searchingText()
{
    return QStringLiteral("Searching for ALL Instances of the selected problem, please wait.");
}

QString RemovalSession::foundText()
{
    return QStringLiteral("ALL instances found, ready for deletion process.");
}

QString RemovalSession::noneFoundText()
{
    return QStringLiteral("All instances of selected problem have been deleted.  :)");
}

QString RemovalSession::allDeletedText()
{
    return QStringLiteral("ALL instances of selected problem deleted. :)");
}

QString RemovalSession::deletedLine()
{
    return QStringLiteral("Detected file has been deleted.");
}

QString RemovalSession::waitingText()
{
    return QStringLiteral(
        "A scan is using the disks. The search starts as soon as it has finished.");
}

QString RemovalSession::questionTitle()
{
    return QStringLiteral("Deleting Detected Files");
}

RemovalSession::RemovalSession(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_runner(m_services.walker, m_services.protectedPaths)
{
    connect(&m_runner, &InstanceSearchRunner::finished, this, &RemovalSession::onSearchFinished);
}

void RemovalSession::searchInstances()
{
    if (m_runner.isRunning()) {
        // A window shown again takes the running search's result.
        if (std::exchange(m_dropRunningResult, false))
            setStatusLine(searchingText());
        return;
    }
    if (m_waiting)
        return;
    if (!m_services.diskJobs) {
        startSearch();
        return;
    }
    const auto outcome =
        m_services.diskJobs->request(DiskJob::RemovalSearch, [this] { startSearch(); });
    if (outcome == DiskJobCoordinator::Outcome::Waiting) {
        m_waiting = true;
        setInstances({});
        setStatusLine(waitingText());
        Q_EMIT searchingChanged(true);
    }
}

void RemovalSession::startSearch()
{
    m_waiting = false;
    setStatusLine(searchingText());
    const QStringList roots = m_services.drives.logicalDriveRoots();
    if (roots.isEmpty())
        m_services.prompts.inform(messageTitle(), QStringLiteral("No Drives were found!"),
                                  Prompts::Icon::Error);
    else
        m_driveRoots = roots;
    setInstances({});
    const QList<Detection> problems = m_services.report.checkedProblems();
    if (!problems.isEmpty()) {
        const FoundName &last = problems.last().found;
        m_currentProblem = last.rawName.isEmpty() ? last.name : readablePath(last.rawName);
    }
    m_runner.start(m_driveRoots, problems, m_services.drives.mountTable(),
                   m_services.excludedFolders ? m_services.excludedFolders() : QList<QByteArray>());
    Q_EMIT searchingChanged(true);
}

void RemovalSession::onSearchFinished(const QList<Instance> &instances)
{
    if (!std::exchange(m_dropRunningResult, false)) {
        setInstances(instances);
        setStatusLine(m_instances.isEmpty() ? noneFoundText() : foundText());
    }
    Q_EMIT searchingChanged(false);
    Q_EMIT searchFinished();
    // Last: the disks may go to a waiting scan at once, which empties this list.
    if (m_services.diskJobs)
        m_services.diskJobs->end(DiskJob::RemovalSearch);
}

void RemovalSession::selectInstance(int row)
{
    if (row >= 0 && row < m_instances.size())
        m_selected = m_instances.at(row);
}

QString RemovalSession::clipboardText() const
{
    QString text;
    for (const Instance &instance : m_instances)
        text += instance.text + QStringLiteral("\r\n");
    return text;
}

void RemovalSession::clearInstanceList()
{
    setInstances({});
}

void RemovalSession::discard()
{
    if (std::exchange(m_waiting, false)) {
        if (m_services.diskJobs)
            m_services.diskJobs->withdraw(DiskJob::RemovalSearch);
        Q_EMIT searchingChanged(false);
    }
    m_dropRunningResult = m_runner.isRunning();
    setInstances({});
    m_currentProblem.clear();
    m_selected = {};
    setStatusLine({});
}

void RemovalSession::deleteAllInstances()
{
    if (isSearching())
        return;
    if (!m_services.prompts.askYesNo(questionTitle(), deleteAllQuestion()))
        return;
    int deleted = 0;
    int kept = 0;
    QSet<QByteArray> done; // a name ticked twice lists each path twice
    QList<Instance> unique;
    for (const Instance &instance : std::as_const(m_instances)) {
        if (!done.contains(instance.file.path))
            unique.append(instance);
        done.insert(instance.file.path);
    }
    for (const Removal removal : removeInstances(unique)) {
        deleted += removal != Removal::Stayed ? 1 : 0;
        kept += removal == Removal::Kept ? 1 : 0;
    }
    if (deleted > 0)
        m_services.statusBox.append(deletedLine());
    else if (m_instances.isEmpty())
        m_services.statusBox.append(
            QStringLiteral("No detected file was listed, so none was deleted."));
    tellKept(kept);
    if (!m_currentProblem.isEmpty()) {
        setStatusLine(allDeletedText());
        setInstances({});
        searchInstances();
    }
}

void RemovalSession::deleteSingleInstance()
{
    if (isSearching())
        return;
    if (m_currentProblem.isEmpty() || m_selected.file.path.isEmpty()) {
        m_services.prompts.inform(messageTitle(), pickFirstText(), Prompts::Icon::None);
        return;
    }
    if (!m_services.prompts.askYesNo(questionTitle(), deleteOneQuestion(m_currentProblem)))
        return;
    const Removal removal = removeInstance(m_selected);
    if (removal != Removal::Stayed) {
        m_services.statusBox.appendAndScroll(deletedLine());
        tellKept(removal == Removal::Kept ? 1 : 0);
        m_services.sound.playGated(QStringLiteral("eradicated.WAV"));
    }
    setInstances({});
    searchInstances();
}

RemovalSession::Removal RemovalSession::removeInstance(const Instance &instance)
{
    const Removal removal = takeAway(instance);
    if (removal != Removal::Stayed)
        Q_EMIT fileRemoved(instance.file.path, removal == Removal::Kept);
    return removal;
}

RemovalSession::Removal RemovalSession::takeAway(const Instance &instance)
{
    if (instance.isFolder) {
        m_services.statusBox.appendAndScroll(
            notDeletedLine(instance, QStringLiteral("it is a folder")));
        return Removal::Stayed;
    }
    if (m_services.quarantine)
        return keepInstance(instance);
    const FileRemover::Result result = m_services.remover.remove(instance.file);
    if (!result.deleted())
        m_services.statusBox.appendAndScroll(notDeletedLine(instance, result.reason));
    return result.deleted() ? Removal::Deleted : Removal::Stayed;
}

RemovalSession::Removal RemovalSession::keepInstance(const Instance &instance)
{
    return settleKeep(instance,
                      m_services.quarantine->keep(instance.file, detectionWords(instance)));
}

QList<RemovalSession::Removal> RemovalSession::removeInstances(const QList<Instance> &instances)
{
    QList<Removal> removals;
    if (!m_services.quarantine) {
        for (const Instance &instance : instances)
            removals.append(removeInstance(instance));
        return removals;
    }
    QList<QuarantineStore::KeepRequest> requests;
    for (const Instance &instance : instances) {
        if (!instance.isFolder)
            requests.append(QuarantineStore::KeepRequest{instance.file, detectionWords(instance)});
    }
    const QList<QuarantineStore::KeepResult> kept = m_services.quarantine->keepAll(requests);
    qsizetype next = 0;
    for (const Instance &instance : instances)
        removals.append(instance.isFolder ? removeInstance(instance)
                                          : settleKeep(instance, kept.at(next++)));
    return removals;
}

// Only a file the quarantine cannot take (past its bound, no space, a link)
// is deleted; one that cannot be taken away at all stays where it is.
RemovalSession::Removal RemovalSession::settleKeep(const Instance &instance,
                                                   const QuarantineStore::KeepResult &kept)
{
    if (kept.kept())
        return Removal::Kept;
    if (kept.outcome != QuarantineStore::KeepResult::Outcome::CannotKeep) {
        m_services.statusBox.appendAndScroll(notDeletedLine(instance, kept.reason));
        return Removal::Stayed;
    }
    const FileRemover::Result result = m_services.remover.remove(instance.file);
    if (!result.deleted()) {
        m_services.statusBox.appendAndScroll(notDeletedLine(instance, result.reason));
        return Removal::Stayed;
    }
    m_services.statusBox.appendAndScroll(deletedNotKeptLine(instance, kept.reason));
    return Removal::Deleted;
}

QString RemovalSession::detectionWords(const Instance &instance) const
{
    const QByteArray name = instance.file.path.mid(instance.file.path.lastIndexOf('/') + 1);
    struct stat status {};
    const quint64 size =
        lstat(instance.file.path.constData(), &status) == 0 ? quint64(status.st_size) : 0;
    // The ticked row this file answers to: a row of its name first, else a
    // content row of its size.
    std::optional<QString> byName;
    std::optional<QString> byContent;
    for (const Detection &problem : m_services.report.checkedProblems()) {
        std::visit(Overloaded{[&](const NameMatch &) {
                                  if (!byName && QString::fromLocal8Bit(name).compare(
                                                     problem.fileName(), Qt::CaseInsensitive) == 0)
                                      byName = QStringLiteral("by name: ") + problem.fileName();
                              },
                              [&](const ContentMatch &match) {
                                  const ContentSignature &content = match.signature;
                                  if (!byContent && content.size == size)
                                      byContent = QStringLiteral("by content: %1 (%2 %3, list %4)")
                                                      .arg(content.name, hashKindName(content.kind),
                                                           content.digestHex(), content.listFile);
                              },
                              [&](const RuleMatch &match) {
                                  if (!byContent)
                                      byContent = QStringLiteral("by rule: %1 (rules file %2)")
                                                      .arg(match.rule, match.rulesFile);
                              },
                              [&](const ArchiveMemberMatch &match) {
                                  if (!byContent && match.archiveSize == size)
                                      byContent = QStringLiteral("by content: holds %1")
                                                      .arg(QFile::decodeName(match.memberPath));
                              }},
                   problem.evidence);
    }
    return byName.value_or(byContent.value_or(QStringLiteral("by name: ") + readablePath(name)));
}

void RemovalSession::tellKept(int kept)
{
    if (kept > 0)
        m_services.statusBox.appendAndScroll(
            keptLine(kept, m_services.quarantine->bounds().maxAgeDays));
}

void RemovalSession::setStatusLine(const QString &text)
{
    m_statusLine = text;
    Q_EMIT statusLineChanged(text);
}

void RemovalSession::setInstances(const QList<Instance> &instances)
{
    m_instances = instances;
    QStringList texts;
    texts.reserve(instances.size());
    for (const Instance &instance : instances)
        texts.append(instance.text);
    m_instanceModel.setStringList(texts);
}

} // namespace brindle
