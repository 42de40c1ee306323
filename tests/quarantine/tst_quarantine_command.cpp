/*
 * Tests the quarantine's command-line tool by running it as a separate process on a temporary
 * program folder. keep() puts a file into the quarantine through QuarantineStore and returns its
 * id; runTool() then starts the tool and brings back its exit status and both outputs. The tests
 * compare these with the files on disk or with a newly opened store. The item has to be kept
 * before the tool starts, since the folder is the one thing the two processes share.
 */
#include "quarantine/quarantine_store.h"
#include "support/event_deadline.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using brindle::QuarantineStore;
using namespace Qt::StringLiterals;

namespace {

struct Run {
    // Stays -1 when the tool didn't start, didn't finish in time or crashed, which matches none of
    // the statuses the tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(BRINDLE_QUARANTINE_TOOL), arguments);
    // On a timeout the QProcess is destroyed on return, which also kills a tool that is still
    // running.
    if (!tool.waitForFinished(brindle::test::deadlineMs()))
        return {};
    return Run{tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
               tool.readAllStandardOutput(), tool.readAllStandardError()};
}

// A missing file and an empty one both give empty bytes, so a test that wants to prove a file
// exists must expect some content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestQuarantineCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void listsInRowsAndJson();
    void restoresAndRefusesToReplace();
    void keepsItemsForTheDaysOfTheSetting();
    void deletesAndTellsWrongUse_data();
    void deletesAndTellsWrongUse();

private:
    QString keep(const QString &relativePath, const QByteArray &bytes);
    QString file(const QString &relativePath) const { return m_dir->path() + u'/' + relativePath; }

    // A pointer lets init() swap in a new folder before each test and data row; the old one is
    // deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programFolder;
};

void TestQuarantineCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_programFolder = file(u"program"_s);
    QVERIFY(QDir().mkpath(m_programFolder));
}

// Creates the file with its parent folders, hands it to the store and returns the item's id. An
// empty id reports failure, which callers must check before using it. The store is a local and is
// gone before the tool opens the same quarantine.
QString TestQuarantineCommand::keep(const QString &relativePath, const QByteArray &bytes)
{
    const QString path = file(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    // Closing flushes the bytes, so the store finds the complete content.
    out.close();
    // The store wants the file's identity, device and inode, along with its path. lstat reads the
    // entry itself and would not follow a link.
    struct stat status {};
    lstat(QFile::encodeName(path).constData(), &status);
    QuarantineStore store(m_programFolder + u"/quarantine"_s);
    if (!store.open())
        return {};
    return store
        .keep({QFile::encodeName(path), quint64(status.st_dev), quint64(status.st_ino)},
              u"by name: bad.exe"_s)
        .id;
}

// An item kept 40 days ago outlives the tool's start when the program's
// setting keeps items 60 days, and goes when it keeps them 30.
void TestQuarantineCommand::keepsItemsForTheDaysOfTheSetting()
{
    const QString id = keep(u"a/bad.exe"_s, "old");
    QVERIFY(!id.isEmpty());
    const QString recordPath = m_programFolder + u"/quarantine/"_s + id + u".record"_s;
    QJsonObject record = QJsonDocument::fromJson(contentOf(recordPath)).object();
    // Ageing the record by 40 days stands in for waiting; the rest of it is written back as it was
    // read.
    record[u"kept_at"] = QDateTime::currentDateTimeUtc().addDays(-40).toString(Qt::ISODateWithMs);
    {
        // The inner scope closes the file, so the new date is on disk before the tool starts.
        QFile out(recordPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(record).toJson());
    }
    auto writeDays = [this](const QByteArray &days) {
        QFile setting(m_programFolder + u"/QuarantineDays.txt"_s);
        QVERIFY(setting.open(QIODevice::WriteOnly | QIODevice::Truncate));
        setting.write('"' + days + "\"\r\n");
    };
    // 60 has to come first: the run with 30 removes the item, and there would be nothing left to
    // list.
    writeDays("60");
    const Run kept = runTool({u"--program-folder"_s, m_programFolder, u"list"_s});
    QCOMPARE(kept.status, 0);
    QVERIFY2(kept.out.startsWith(id.toLatin1()), kept.out.constData());

    writeDays("30");
    const Run gone = runTool({u"--program-folder"_s, m_programFolder, u"list"_s});
    // 40 days exceed 30, so the item is gone before the list is printed. An empty list is still a
    // success.
    QCOMPARE(gone.status, 0);
    QCOMPARE(gone.out, QByteArray());
}

void TestQuarantineCommand::listsInRowsAndJson()
{
    const QString first = keep(u"a/bad.exe"_s, "one");
    const QString second = keep(u"b/bad.exe"_s, "two!");
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    const Run rows = runTool({u"--program-folder"_s, m_programFolder, u"list"_s});
    QCOMPARE(rows.status, 0);
    // Trimming drops the last newline, which would otherwise make split() return an extra, empty
    // row.
    const QList<QByteArray> lines = rows.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> fields = lines.first().split('\t');
    QCOMPARE(fields.size(), 5);
    QCOMPARE(fields.at(0), first.toLatin1());
    // The third field is the size in bytes: "one" has 3.
    QCOMPARE(fields.at(2), QByteArray("3"));
    QCOMPARE(fields.at(3), QByteArray("by name: bad.exe"));
    QCOMPARE(fields.at(4), QFile::encodeName(file(u"a/bad.exe"_s)));

    // The option works without the word list and prints one object per line, in the same order as
    // the rows.
    const Run json = runTool({u"--program-folder"_s, m_programFolder, u"--json"_s});
    QCOMPARE(json.status, 0);
    const QList<QByteArray> objects = json.out.trimmed().split('\n');
    QCOMPARE(objects.size(), 2);
    const QJsonObject item = QJsonDocument::fromJson(objects.last()).object();
    QCOMPARE(item.value(u"type").toString(), u"item"_s);
    QCOMPARE(item.value(u"id").toString(), second);
    QCOMPARE(item.value(u"path").toString(), file(u"b/bad.exe"_s));
    QCOMPARE(item.value(u"size").toInteger(), 4);
    QCOMPARE(
        item.value(u"sha256").toString(),
        QString::fromLatin1(QCryptographicHash::hash("two!", QCryptographicHash::Sha256).toHex()));
}

void TestQuarantineCommand::restoresAndRefusesToReplace()
{
    const QString id = keep(u"a/bad.exe"_s, "kept");
    QVERIFY(!id.isEmpty());
    // A new file now stands at the place the item came from, since keeping it removed the
    // original.
    QFile standing(file(u"a/bad.exe"_s));
    QVERIFY(standing.open(QIODevice::WriteOnly));
    standing.write("new");
    standing.close();

    const Run refused = runTool({u"--program-folder"_s, m_programFolder, u"restore"_s, id});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("choose another place with --to PATH"), refused.err.constData());
    // A refusal must leave the standing file's content as it was.
    QCOMPARE(contentOf(file(u"a/bad.exe"_s)), QByteArray("new"));

    // The same item can still be restored elsewhere, so the refused attempt did not use it up.
    const Run restored = runTool(
        {u"--program-folder"_s, m_programFolder, u"restore"_s, id, u"--to"_s, file(u"back"_s)});
    QCOMPARE(restored.status, 0);
    // On success the tool prints the path it restored to, in the file system's own encoding.
    QCOMPARE(restored.out, QFile::encodeName(file(u"back"_s)) + '\n');
    QCOMPARE(contentOf(file(u"back"_s)), QByteArray("kept"));
    QCOMPARE(runTool({u"--program-folder"_s, m_programFolder, u"restore"_s, id}).status, 1);
}

// The rows fix the meaning of the exit status: 0 for work done, 1 for an item that can't be found,
// 2 for wrong use of the command line.
void TestQuarantineCommand::deletesAndTellsWrongUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("delete") << QStringList{u"delete"_s, u"ID"_s} << 0;
    QTest::newRow("delete again") << QStringList{u"delete"_s, u"no-such-item"_s} << 1;
    QTest::newRow("delete without ID") << QStringList{u"delete"_s} << 2;
    QTest::newRow("unknown command") << QStringList{u"shred"_s} << 2;
    // An option that doesn't fit the command is refused, not ignored.
    QTest::newRow("--to without restore") << QStringList{u"list"_s, u"--to"_s, u"/tmp/x"_s} << 2;
    QTest::newRow("empty") << QStringList{u"empty"_s} << 0;
}

void TestQuarantineCommand::deletesAndTellsWrongUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const QString id = keep(u"a/bad.exe"_s, "kept");
    QVERIFY(!id.isEmpty());
    // The id is known just now, so the rows carry a placeholder. The replacement works inside
    // strings and minds case, so no other argument may contain a capital ID.
    arguments.replaceInStrings(u"ID"_s, id);
    const Run run = runTool(QStringList{u"--program-folder"_s, m_programFolder} + arguments);
    QCOMPARE(run.status, status);
    // Here status 0 stands for a removed item, which holds for delete and empty. A row with a
    // command that succeeds without removing anything would need its own column.
    const bool gone = status == 0;
    QuarantineStore store(m_programFolder + u"/quarantine"_s);
    QVERIFY(store.open());
    QCOMPARE(store.items().size(), gone ? 0 : 1);
    // The original was taken away by keep(), and neither deleting nor a failed call may bring it
    // back.
    QVERIFY(!QFileInfo::exists(file(u"a/bad.exe"_s)));
    if (status == 2)
        QVERIFY(run.err.startsWith("brindle-quarantine: "));
}

QTEST_GUILESS_MAIN(TestQuarantineCommand)
#include "tst_quarantine_command.moc"
