#include "platform/safe_file_writer.h"
#include "support/event_deadline.h"
#include "support/save_kinds.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using brindle::SafeFileWriter;
using brindle::test::SaveKind;
using brindle::test::SaveRun;

namespace {

// Kills per kind of save. CI keeps the default; a longer run for the record:
// BRINDLE_KILL_TRIALS=1000 tst_kill_points
int trialCount()
{
    const int fromEnvironment = qEnvironmentVariableIntValue("BRINDLE_KILL_TRIALS");
    return fromEnvironment > 0 ? fromEnvironment : 25;
}

// A run shows something only if some kills land in the middle of a save.
// Should the planned trials bring none there, more trials follow, up to this
// many in all.
int trialLimit(int planned)
{
    return planned * 4;
}

// Even trials kill at a time spread over the first 40 ms of saving, in an
// order that jumps about, so that kills land at every stage of the saves and
// between them. Odd trials kill once a save has created its temporary file,
// after a shorter spread delay: a save that spends most of its time building
// its content (more so in a sanitized build) is still killed while it writes.
bool killsOnTheTemporary(int trial)
{
    return trial % 2 == 1;
}

std::chrono::microseconds killDelay(int trial)
{
    const qint64 spread = killsOnTheTemporary(trial) ? 2000 : 40000;
    return std::chrono::microseconds((qint64(trial) * 7919) % spread);
}

// Tells when a save creates its temporary file in one of the folders.
class TemporaryFileWatch {
public:
    explicit TemporaryFileWatch(const QStringList &folders)
        : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &folder : folders)
            inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~TemporaryFileWatch()
    {
        if (m_inotify >= 0)
            close(m_inotify);
    }
    TemporaryFileWatch(const TemporaryFileWatch &) = delete;
    TemporaryFileWatch &operator=(const TemporaryFileWatch &) = delete;

    // True as soon as a temporary file was created; false at the deadline.
    bool waitForTemporary() const
    {
        const QDeadlineTimer deadline(brindle::test::deadlineMs());
        while (!deadline.hasExpired()) {
            pollfd ready{m_inotify, POLLIN, 0};
            if (poll(&ready, 1, int(qBound(qint64(0), deadline.remainingTime(), qint64(1000)))) >
                    0 &&
                temporaryCreated())
                return true;
        }
        return false;
    }

private:
    bool temporaryCreated() const
    {
        alignas(inotify_event) char buffer[4096];
        const ssize_t filled = read(m_inotify, buffer, sizeof buffer);
        for (ssize_t offset = 0; offset < filled;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len > 0 && SafeFileWriter::isTemporaryName(QFile::decodeName(event->name)))
                return true;
        }
        return false;
    }

    int m_inotify;
};

QStringList temporariesIn(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders) {
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            if (SafeFileWriter::isTemporaryName(name))
                found.append(folder + u'/' + name);
        }
    }
    return found;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestKillPoints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedSaveLeavesOldOrNewFile_data();
    void killedSaveLeavesOldOrNewFile();
};

void TestKillPoints::killedSaveLeavesOldOrNewFile_data()
{
    QTest::addColumn<SaveKind>("kind");
    for (SaveKind kind : brindle::test::allSaveKinds())
        QTest::newRow(qPrintable(brindle::test::saveKindName(kind))) << kind;
}

// The helper repeats the save; SIGKILL stops it wherever it is. The file
// must then hold its old bytes or one save's new bytes, and once the program
// has started again (and, for a file outside the program folder, saved it
// again) no temporary file may remain.
void TestKillPoints::killedSaveLeavesOldOrNewFile()
{
    QFETCH(SaveKind, kind);
    const int planned = trialCount();
    int killedMidSave = 0;
    int trial = 0;
    for (; trial < planned || (killedMidSave == 0 && trial < trialLimit(planned)); ++trial) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const SaveRun run(kind, folder.path());
        run.prepare();

        std::optional<TemporaryFileWatch> watch;
        if (killsOnTheTemporary(trial))
            watch.emplace(run.folders());
        QProcess helper;
        helper.start(QStringLiteral(BRINDLE_SAVE_HELPER),
                     {brindle::test::saveKindName(kind), folder.path()});
        QVERIFY2(helper.waitForReadyRead(brindle::test::deadlineMs()),
                 qPrintable(helper.errorString()));
        QCOMPARE(helper.readLine(), QByteArray("ready\n"));
        if (watch)
            QVERIFY(watch->waitForTemporary());
        std::this_thread::sleep_for(killDelay(trial));
        helper.kill();
        QVERIFY(helper.waitForFinished(brindle::test::deadlineMs()));

        const QByteArray left = contentOf(run.targetPath());
        QVERIFY2(run.isWhole(left),
                 qPrintable(QStringLiteral("trial %1: %2 bytes, neither old nor new")
                                .arg(trial)
                                .arg(left.size())));
        if (!temporariesIn(run.folders()).isEmpty())
            ++killedMidSave;

        // The next start clears the program folder; a folder the user chose
        // is cleared by the next save into it.
        SafeFileWriter::removeLeftovers(folder.path());
        if (kind == SaveKind::StatusLog)
            QVERIFY(run.perform(trial));
        QCOMPARE(temporariesIn(run.folders()), QStringList());
        QVERIFY(run.isWhole(contentOf(run.targetPath())));
    }
    qInfo("%s: %d kills, %d of them in the middle of a save (a temporary file on the disk), "
          "0 mixed files",
          qPrintable(brindle::test::saveKindName(kind)), trial, killedMidSave);
    QVERIFY2(killedMidSave > 0, qPrintable(QStringLiteral("none of %1 kills landed in the middle "
                                                          "of a save: the run shows nothing")
                                               .arg(trial)));
}

QTEST_GUILESS_MAIN(TestKillPoints)
#include "tst_kill_points.moc"
