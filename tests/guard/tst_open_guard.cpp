// The guard on a tmpfs of the test's own, in a private mount namespace: what
// other processes (cat, sh, python3) may open and run while it guards.
#include "guard/open_guard.h"
#include "guarded_mount.h"
#include "hanging_detector.h"
#include "rules/rule_detector.h"
#include "scan/archive_detector.h"
#include "scan/hash_list_detector.h"
#include "scan/name_detector.h"
#include "support/event_deadline.h"
#include "support/hash_list_files.h"
#include "support/private_mounts.h"

#include <QProcess>
#include <QTest>

#include <mutex>

using namespace brindle;
using brindle::test::deadlineMs;

namespace {

struct Finished {
    // Stays -1 unless the program ended normally within the deadline, so a timeout or a crash
    // cannot pass for an exit code of 0.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Finished runToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(deadlineMs()))
        return finished;
    // QProcess gives a meaningful exit code only after a normal exit, so a program ended by a
    // signal is reported as -1.
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.output = process.readAllStandardOutput();
    finished.errors = process.readAllStandardError();
    return finished;
}

Finished catFile(const QByteArray &path)
{
    return runToEnd(QStringLiteral("cat"), {QFile::decodeName(path)});
}

// Through a shell, as a user runs it: 126 when the run is refused.
int runFile(const QByteArray &path)
{
    // With "sh -c" the first argument after the script becomes $0. The path is thus never parsed
    // as shell text, and the quotes keep a name with spaces whole.
    return runToEnd(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\""), QFile::decodeName(path)})
        .exitCode;
}

// Whether the process waits in the kernel for a fanotify listener's answer.
bool isHeldByTheKernel(qint64 pid)
{
    // wchan names the kernel function a process sleeps in. If it can't be opened, for instance
    // because the process has gone, the answer is false and a polling caller just tries again.
    QFile waitChannel(QStringLiteral("/proc/%1/wchan").arg(pid));
    return waitChannel.open(QIODevice::ReadOnly) &&
           waitChannel.readAll().startsWith("fanotify_handle_event");
}

// Matches neither the listed hash nor the rule, so a file with this content can be refused only
// for its name. Run freely, it exits with 0.
const QByteArray kCleanScript = "#!/bin/sh\nexit 0\n";

} // namespace

namespace guard_test {

// The detected files a guard told of, from its verdict threads. (The
// guard counts and tells of a refusal just after its answer lets the
// opener go on: the tests wait for the count.)
class DetectedFiles {
public:
    // The handler keeps a pointer to this object, so the object must outlive the guard. The tests
    // declare it before the guard, which is therefore destroyed first.
    OpenGuard::DetectedHandler handler()
    {
        return [this](const OpenJudgement &judgement, bool refused) {
            const std::lock_guard lock(m_mutex);
            m_paths.append(judgement.path);
            m_refused.append(refused);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it while verdict threads go on
    // appending.
    QByteArrayList paths() const
    {
        const std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    mutable std::mutex m_mutex;
    QByteArrayList m_paths;
    QList<bool> m_refused;
};

} // namespace guard_test

using guard_test::DetectedFiles;

class TestOpenGuard : public QObject {
    Q_OBJECT

private:
    // A guard of the test's mount with the name "evil.exe" listed, the
    // EICAR test file's hash and a rule of a letter that asks for money.
    std::unique_ptr<OpenGuard> guardWithLists(DetectedFiles &detected, GuardSettings settings = {})
    {
        auto index =
            std::make_shared<const DefinitionIndex>(QStringList{QStringLiteral("evil.exe")});
        auto hashLists = std::make_shared<HashListDetector>(m_lists.path());
        hashLists->refresh();
        // The rule file must be in the folder before refresh() below loads the rules from there.
        test::writeTestFile(
            m_lists.path(), QStringLiteral("letters.yar"),
            "rule AsksForMoney { strings: $a = \"send the money\" condition: $a }\n");
        auto rules = std::make_shared<RuleDetector>(m_lists.path());
        rules->refresh();
        auto archives = std::make_shared<ArchiveDetector>(std::make_shared<NameDetector>());
        // The archive detector gets the same hash list, rules and name index as the guard itself,
        // so a member inside a zip is judged by the same lists as a file lying on the mount.
        archives->judgeWith({hashLists, rules}, index);
        auto guard =
            std::make_unique<OpenGuard>(OpenVerdict({index, {hashLists, rules, archives}, {}, {}}),
                                        settings, detected.handler());
        const QString failed = guard->start({m_mount.path()});
        // QVERIFY normally leaves the function with a plain return, which a function that returns
        // a guard can't use; hence qFatal. Once start() has succeeded, the caller may open files
        // at once and expect them to be judged.
        if (!failed.isEmpty())
            qFatal("the guard did not start: %s", qPrintable(failed));
        return guard;
    }

    QString m_whyNot;
    test::GuardedMount m_mount;
    // Holds the hash list and also receives the rule file that guardWithLists() writes, so one
    // folder serves both detectors.
    test::EicarListFolder m_lists;

private Q_SLOTS:
    void initTestCase() { m_whyNot = m_mount.enter(); }

    void detectedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("listed name") << QByteArray("evil.exe") << kCleanScript;
        QTest::newRow("listed hash") << QByteArray("harmless.sh") << test::eicarTestFile();
        QTest::newRow("listed name in other letter case") << QByteArray("EVIL.EXE") << kCleanScript;
        // The script would exit with 0 if it were let run, so the 126 expected below can come only
        // from a refusal.
        QTest::newRow("rule match") << QByteArray("letter.sh")
                                    << QByteArray("#!/bin/sh\n# please send the money\nexit 0\n");
        QTest::newRow("EICAR member of a zip")
            << QByteArray("photos.zip") << test::zipOf("eicar.com", test::eicarTestFile());
        // Two layers deep, with clean content: the guard has to unpack inner.zip as well, and then
        // go by the name evil.exe alone.
        QTest::newRow("listed name inside a zip in a zip")
            << QByteArray("nested.zip")
            << test::zipOf("inner.zip", test::zipOf("evil.exe", kCleanScript));
    }
    void detectedFileIsRefused()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        // Made executable because the shell also returns 126 for a file without the execute bit,
        // which would look just like a refusal by the guard.
        const QByteArray path = m_mount.write(name, content, true);
        DetectedFiles detected;
        auto guard = guardWithLists(detected);

        const Finished opened = catFile(path);
        QCOMPARE_NE(opened.exitCode, 0);
        // This is the text for EPERM, the error of an open that a fanotify listener denies.
        // Missing file permissions would read "Permission denied" instead.
        QVERIFY2(opened.errors.contains("Operation not permitted"), opened.errors.constData());
        QVERIFY(opened.output.isEmpty());
        QCOMPARE(runFile(path), 126);
        // One refusal for cat and one for the run. Unlike a clean verdict, a refusal is not
        // remembered, so the second attempt reaches the guard again.
        BRINDLE_TRY_COMPARE(guard->counts().denied.load(), 2u);
        BRINDLE_TRY_COMPARE(detected.paths(), QByteArrayList({path, path}));
    }

    void cleanFileIsAllowedThenRemembered()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        const QByteArray path = m_mount.write("clean.sh", kCleanScript, true);
        DetectedFiles detected;
        auto guard = guardWithLists(detected);

        QCOMPARE(catFile(path).output, kCleanScript);
        QCOMPARE(guard->counts().judged.load(), 1u);
        // The kernel remembers the verdict: the next opens and runs do not
        // even reach the guard.
        QCOMPARE(catFile(path).output, kCleanScript);
        QCOMPARE(runFile(path), 0);
        QCOMPARE(guard->counts().judged.load(), 1u);
        QCOMPARE(guard->counts().denied.load(), 0u);
    }

    void fileChangedAfterCleanVerdictIsJudgedAgain()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        const QByteArray path = m_mount.write("changing.txt", "nothing yet\n");
        DetectedFiles detected;
        auto guard = guardWithLists(detected);
        QCOMPARE(catFile(path).exitCode, 0);

        // Rewrites the same file in place, so the clean verdict remembered for the old content
        // must no longer hold. The test's own write is not judged: the count of 2 below is one cat
        // before the change and one after it.
        m_mount.write("changing.txt", test::eicarTestFile());
        QCOMPARE_NE(catFile(path).exitCode, 0);
        QCOMPARE(guard->counts().judged.load(), 2u);
        BRINDLE_TRY_COMPARE(guard->counts().denied.load(), 1u);
    }

    void watchdogAnswersWhenVerdictHangs_data()
    {
        QTest::addColumn<bool>("denyOnTimeout");
        QTest::addColumn<int>("catExit");
        // The exit code follows from the watchdog's answer alone: an open let go makes cat succeed
        // with 0, a denied one makes it fail with 1.
        QTest::newRow("let go (default)") << false << 0;
        QTest::newRow("deny on timeout") << true << 1;
    }
    void watchdogAnswersWhenVerdictHangs()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        QFETCH(bool, denyOnTimeout);
        QFETCH(int, catExit);
        const QByteArray path = m_mount.write("slow.txt", "judged slowly\n");
        auto hanging = std::make_shared<test::HangingDetector>();
        GuardSettings settings;
        // The detector never answers by itself, so after these 200 ms the watchdog has to answer
        // the open in its place.
        settings.budget = std::chrono::milliseconds(200);
        settings.denyOnTimeout = denyOnTimeout;
        OpenGuard guard(OpenVerdict({{}, {hanging}, {}, {}}), settings, {});
        QCOMPARE(guard.start({m_mount.path()}), QString());

        QCOMPARE(catFile(path).exitCode, catExit);
        BRINDLE_TRY_COMPARE(guard.counts().byWatchdog.load(), 1u);
        // Lets the late verdict come back after its open has already been answered. denied must
        // stay 0 even in the row that denies on timeout, because the watchdog's answers are
        // counted in byWatchdog.
        hanging->release();
        guard.stop();
        QCOMPARE(guard.counts().denied.load(), 0u);
    }

    // The guard ends while its one verdict thread hangs, its queue is full
    // and more opens wait in the kernel: it ends, and every open goes on.
    void stopsWhileItsQueueIsFull()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        const QByteArray path = m_mount.write("queued.txt", "queued\n");
        auto hanging = std::make_shared<test::HangingDetector>();
        // Atomic because the verdict thread raises it while the test thread polls it. Declared
        // before the guard, as the lambda holds a reference to it for as long as verdicts may run.
        std::atomic<int> entered{0};
        hanging->entered = [&entered] { ++entered; };
        GuardSettings settings;
        // Keeps the watchdog out of this test: an hour is far beyond the deadline, so the opens
        // can be let go only by the guard's ending.
        settings.budget = std::chrono::hours(1);
        // One open being judged and one in the queue account for two of the four cats, which
        // leaves two more that find no room.
        settings.verdictThreads = 1;
        settings.waitingLimit = 1;
        auto guard = std::make_unique<OpenGuard>(OpenVerdict({{}, {hanging}, {}, {}}), settings,
                                                 OpenGuard::DetectedHandler());
        QCOMPARE(guard->start({m_mount.path()}), QString());
        std::vector<std::unique_ptr<QProcess>> readers;
        for (int reader = 0; reader < 4; ++reader) {
            readers.push_back(std::make_unique<QProcess>());
            readers.back()->start(QStringLiteral("cat"), {QFile::decodeName(path)});
        }
        // Each cat held by the kernel, one judged, one waiting in the queue:
        // the reader has the others' events and waits for room.
        QVERIFY(test::waitUntil([&] {
            for (const auto &reader : readers) {
                // A process that has not started yet has the id 0, for which /proc has no folder,
                // so it counts as not held and the poll goes on.
                if (!isHeldByTheKernel(reader->processId()))
                    return false;
            }
            return entered.load() == 1 && guard->peakWaiting() == 1;
        }));

        // The detector is never released here, so its waiting verdict can end only through the
        // stop flag it checks every 20 ms. Ending the guard has to raise that flag, or its verdict
        // thread would never finish.
        guard.reset();
        for (const auto &reader : readers) {
            QVERIFY(reader->waitForFinished(deadlineMs()));
            // An exit code of 0 shows that the open was allowed to go on, not merely answered with
            // a refusal.
            QCOMPARE(reader->exitCode(), 0);
        }
    }

    void killedGuardLetsWaitingOpensGo()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        const QByteArray path = m_mount.write("held.txt", "held, then let go\n");
        QProcess host;
        host.start(QString::fromLocal8Bit(qgetenv("BRINDLE_HANGING_GUARD")),
                   {QFile::decodeName(m_mount.path())});
        // Also stops when the host has ended, for instance because it could not set its mark; the
        // line read next then differs from "guarding".
        QVERIFY(test::waitUntil(
            [&] { return host.canReadLine() || host.state() == QProcess::NotRunning; }));
        QCOMPARE(host.readLine(), QByteArray("guarding\n"));

        QProcess reader;
        reader.start(QStringLiteral("cat"), {QFile::decodeName(path)});
        QVERIFY(test::waitUntil([&] { return host.canReadLine(); }));
        // Once this line has come, the verdict has begun to wait, so the cat is known to be held
        // and not just slow to start.
        QCOMPARE(host.readLine(), QByteArray("holding\n"));
        QCOMPARE(reader.state(), QProcess::Running);

        // Sends SIGKILL, so no destructor or stop() runs in the host. The kernel itself has to let
        // the waiting open go when the dead process's fanotify descriptor closes.
        host.kill();
        QVERIFY(reader.waitForFinished(deadlineMs()));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(reader.readAllStandardOutput(), QByteArray("held, then let go\n"));
        QVERIFY(host.waitForFinished(deadlineMs()));
    }

    // Many processes open many new files at once, with a listed file among
    // them: the guard takes in no more than its limit at a time, and every
    // open of the listed file is refused.
    void burstKeepsEveryRefusal()
    {
        BRINDLE_REQUIRE_PRIVATE_MOUNTS(m_whyNot);
        // Each process makes 12 rounds of 2000 opens plus one try at the listed file: 24000 opens
        // and 12 refusals apiece, or 96000 and 48 for all four.
        constexpr int kFiles = 2000;
        constexpr int kRounds = 12;
        constexpr int kProcesses = 4;
        QDir().mkpath(QFile::decodeName(m_mount.path() + "/burst"));
        for (int file = 0; file < kFiles; ++file)
            m_mount.write("burst/" + QByteArray::number(file), QByteArray::number(file) + '\n');
        // A folder of its own keeps the listed file out of the listing of "burst". Among those
        // names its refusal would raise an error the script does not catch there, and end it.
        QDir().mkpath(QFile::decodeName(m_mount.path() + "/listed"));
        const QByteArray listed = m_mount.write("listed/evil.exe", kCleanScript);
        DetectedFiles detected;
        GuardSettings settings;
        settings.waitingLimit = 16;
        settings.verdictThreads = 2;
        auto guard = guardWithLists(detected, settings);

        // Only the open of the listed file may fail, and only with PermissionError, which Python
        // raises for EPERM as well as EACCES. An error on another file ends the script with a
        // nonzero exit code.
        const QString opener =
            QStringLiteral("import os, sys\n"
                           "folder, listed, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
                           "names = sorted(os.listdir(folder))\n"
                           "opened = refused = 0\n"
                           "for _ in range(rounds):\n"
                           "    for name in names:\n"
                           "        with open(os.path.join(folder, name), 'rb') as f: f.read()\n"
                           "        opened += 1\n"
                           "    try:\n"
                           "        open(listed, 'rb').close()\n"
                           "    except PermissionError:\n"
                           "        refused += 1\n"
                           "print(opened, refused)\n");
        std::vector<std::unique_ptr<QProcess>> openers;
        for (int process = 0; process < kProcesses; ++process) {
            openers.push_back(std::make_unique<QProcess>());
            openers.back()->start(QStringLiteral("python3"),
                                  {QStringLiteral("-c"), opener,
                                   QFile::decodeName(m_mount.path() + "/burst"),
                                   QFile::decodeName(listed), QString::number(kRounds)});
        }
        for (const auto &process : openers) {
            // The processes run side by side while this waits for them in turn. The longer
            // deadline allows for the many opens.
            QVERIFY(process->waitForFinished(deadlineMs(120'000)));
            QCOMPARE(process->exitCode(), 0);
            // Each process must print "24000 12": no ordinary file was refused, and no open of the
            // listed file got through.
            QCOMPARE(process->readAllStandardOutput().trimmed(),
                     QByteArray::number(kFiles * kRounds) + ' ' + QByteArray::number(kRounds));
        }
        // 4 processes times 12 rounds make 48 refusals, each counted although they all concern the
        // same file.
        BRINDLE_TRY_COMPARE(guard->counts().denied.load(), quint64(kProcesses * kRounds));
        // Each answer came from a verdict. A timeout under load would let the open go by default,
        // and a refusal could be lost that way.
        QCOMPARE(guard->counts().byWatchdog.load(), 0u);
        QVERIFY(guard->peakWaiting() <= settings.waitingLimit);
    }
};

QTEST_GUILESS_MAIN(TestOpenGuard)
#include "tst_open_guard.moc"
