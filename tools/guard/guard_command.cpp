#include "guard_command.h"

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "definitions/definition_table.h"
#include "guard/guarded_places.h"
#include "guard/open_guard.h"
#include "guard/refusal_broadcast.h"
#include "rules/rule_detector.h"
#include "scan/archive_detector.h"
#include "scan/hash_list_detector.h"
#include "scan/name_detector.h"
#include "scan_output.h"
#include "signatures/signature_folder.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace brindle {

namespace {

void tell(const QString &message)
{
    std::fprintf(stderr, "brindle-guard: %s\n", qPrintable(message));
}

// How far the verdict on an open looks inside an archive: the opener waits
// for it, so the look is held to a few megabytes (a scan goes to 100 MiB);
// an archive larger inside is opened with what the look found so far.
ArchiveBounds openArchiveBounds()
{
    ArchiveBounds bounds;
    bounds.memberBytes = quint64(8) << 20;
    bounds.totalBytes = quint64(16) << 20;
    bounds.bombFloorBytes = bounds.totalBytes;
    bounds.members = 1000;
    bounds.depth = 5;
    return bounds;
}

// The detectors a scan of this program folder uses, for the verdict on an
// open: every kind of detection the program knows joins this list. A member
// of an archive found by its name is worded from `definitions`, as in a scan.
std::vector<std::shared_ptr<const Detector>>
detectorsOf(const QString &programFolder, std::shared_ptr<const DefinitionIndex> knownNames,
            std::shared_ptr<const DefinitionTable> definitions)
{
    auto hashLists = std::make_shared<HashListDetector>(SignatureFolder::pathIn(programFolder));
    if (std::optional<QStringList> lines = hashLists->refresh()) {
        for (const QString &line : *lines)
            tell(line);
    }
    auto rules = std::make_shared<RuleDetector>(SignatureFolder::pathIn(programFolder));
    if (std::optional<QStringList> lines = rules->refresh()) {
        for (const QString &line : *lines)
            tell(line);
    }
    // Last, as it reads most: the members go to the lists and rules above.
    auto nameWords = std::make_shared<NameDetector>(
        [definitions]() -> const DefinitionTable & { return *definitions; });
    auto archives = std::make_shared<ArchiveDetector>(std::move(nameWords), openArchiveBounds());
    std::vector<std::shared_ptr<const Detector>> judges;
    for (const std::shared_ptr<const Detector> &judge :
         {std::shared_ptr<const Detector>(hashLists), std::shared_ptr<const Detector>(rules)}) {
        if (judge->judgesContent())
            judges.push_back(judge);
    }
    archives->judgeWith(std::move(judges), std::move(knownNames));
    return {hashLists, rules, archives};
}

sigset_t endSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

QByteArrayList GuardCommand::mountsToGuard() const
{
    QByteArrayList folders = m_options.mounts;
    if (!m_options.defaultsOfUser.isEmpty()) {
        const passwd *user = ::getpwnam(m_options.defaultsOfUser.constData());
        if (!user)
            tell(QStringLiteral("no such user: ") +
                 QFile::decodeName(scan_output::visibleBytes(m_options.defaultsOfUser)));
        else
            folders += guarded_places::defaultFolders(
                user->pw_dir, guarded_places::removableDisksOf(m_options.defaultsOfUser));
    }
    return guarded_places::mountsOf(folders, MountTable::readOwn());
}

void GuardCommand::reportDetected(const OpenJudgement &judgement, bool refused)
{
    if (refused)
        m_notices.tell(judgement);
    const std::lock_guard lock(m_printing);
    const QByteArray line = scan_output::visibleBytes(judgement.path) + '\t' +
                            scan_output::visibleBytes(judgement.problemName.toUtf8());
    if (refused)
        std::fprintf(stdout, "%s\n", line.constData());
    else
        std::fprintf(stderr, "brindle-guard: found after its time ran out: %s\n", line.constData());
    std::fflush(stdout);
}

uid_t GuardCommand::listeningUser() const
{
    if (!m_options.defaultsOfUser.isEmpty()) {
        if (const passwd *user = ::getpwnam(m_options.defaultsOfUser.constData()))
            return user->pw_uid;
    }
    return ::getuid();
}

int GuardCommand::run()
{
    const QString &programFolder = m_options.programFolder;
    if (!QFileInfo(programFolder).isDir()) {
        tell(QStringLiteral("program folder not found: ") + programFolder);
        return 2;
    }
    const QByteArrayList mounts = mountsToGuard();
    if (mounts.isEmpty()) {
        tell(QStringLiteral("no mount given; usage: brindle-guard --program-folder DIR --mount "
                            "PATH"));
        return 2;
    }
    // Every thread the guard starts inherits the blocked signals: the main
    // thread alone takes them, below.
    const sigset_t signals = endSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    SettingsStore settings(programFolder);
    const DefinitionDatabase database(programFolder, databasePassword(settings));
    QStringList knownNames;
    QStringList exclusions;
    QString error;
    if (!database.loadDefinitionList(knownNames, &error))
        tell(error); // the names are not judged, the contents still are
    database.readExclusionList(exclusions);
    auto definitions = std::make_shared<DefinitionTable>();
    database.loadDefinitionTable(*definitions); // without it a name is worded "Unknown"

    auto names = std::make_shared<const DefinitionIndex>(knownNames);
    OpenVerdict verdict({names, detectorsOf(programFolder, names, std::move(definitions)),
                         ExclusionFilter(exclusions),
                         QFile::encodeName(QFileInfo(programFolder).canonicalFilePath())});
    GuardSettings guardSettings;
    guardSettings.denyOnTimeout =
        settings.read(settings_schema::guardDenyOnTimeout).value_or(OnOff()).isOn();
    if (!m_options.noticeSocket.isEmpty()) {
        if (const QString failed = m_notices.listen(m_options.noticeSocket, listeningUser());
            !failed.isEmpty())
            tell(failed);
    }
    OpenGuard guard(std::move(verdict), guardSettings,
                    [this](const OpenJudgement &judgement, bool refused) {
                        reportDetected(judgement, refused);
                    });
    if (const QString failed = guard.start(mounts); !failed.isEmpty()) {
        tell(failed);
        return 1;
    }
    for (const QByteArray &mount : mounts)
        tell(QStringLiteral("guarding ") + QFile::decodeName(scan_output::visibleBytes(mount)));
    int signal = 0;
    sigwait(&signals, &signal);
    guard.stop();
    const GuardCounts &counts = guard.counts();
    tell(QStringLiteral("%1 judged, %2 refused, %3 from its memory, %4 let go by the watchdog")
             .arg(counts.judged.load())
             .arg(counts.denied.load())
             .arg(counts.fromCache.load())
             .arg(counts.byWatchdog.load()));
    return 0;
}

} // namespace brindle
