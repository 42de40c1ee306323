#include "core/safe_file_writer.h"
#include "save_kinds.h"
#include "support/event_deadline.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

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
// Where a kill lands is up to the scheduler; should the planned trials bring
// none there (a loaded machine can shift every one of them), more trials
// follow, up to this many in all.
int trialLimit(int planned)
{
    return planned * 20;
}

// Spread over the first 40 ms of saving, in an order that jumps about, so
// that the kills land at every stage of the saves (each takes from well
// under a millisecond to a few).
std::chrono::microseconds killDelay(int trial)
{
    return std::chrono::microseconds((qint64(trial) * 7919) % 40000);
}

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

        QProcess helper;
        helper.start(QStringLiteral(BRINDLE_SAVE_HELPER),
                     {brindle::test::saveKindName(kind), folder.path()});
        QVERIFY2(helper.waitForReadyRead(brindle::test::deadlineMs()),
                 qPrintable(helper.errorString()));
        QCOMPARE(helper.readLine(), QByteArray("ready\n"));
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
