#include "support/hash_list_files.h"

#include "signatures/hash_list_reader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run brindleDefs(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRINDLE_DEFS_PATH), arguments);
    Run run;
    if (!process.waitForFinished(deadlineMs()))
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

// `brindle-defs hash FILE...` makes the ".hsb" lines a user adds to a list:
// read back by the list reader, they name each file, its size and the hash
// that sha256sum gives.
class BrindleDefsHashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itsLinesReadBackAsTheFiles();
    void filesItCannotHashAreToldAndSkipped();
};

void BrindleDefsHashTest::itsLinesReadBackAsTheFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QPair<QString, QByteArray>> files{{u"holiday.jpg"_s, eicarTestFile()},
                                                  {u"odd: name\nhere"_s, QByteArray(70000, '\x01')},
                                                  {u"ünïcode.bin"_s, QByteArray("\0\xff\0", 3)}};
    QStringList paths;
    for (const auto &[name, content] : files)
        paths.append(writeTestFile(dir.path(), name, content));
    // A link given by name hashes what it leads to, under the link's name.
    QFile::link(paths.at(0), dir.filePath(u"link.jpg"_s));
    paths.append(dir.filePath(u"link.jpg"_s));

    const Run run = brindleDefs(QStringList{u"hash"_s} + paths);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());

    QList<HashListLine> lines;
    HashListReader reader(HashListFormat::Hsb, [&lines](const HashListLine &line) {
        lines.append(line);
        return true;
    });
    reader.feed(run.out);
    reader.finish();
    QCOMPARE(reader.tally().skipped(), 0);
    QCOMPARE(lines.size(), 4);
    const QStringList names{u"holiday.jpg"_s, u"odd_ name_here"_s, u"ünïcode.bin"_s, u"link.jpg"_s};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const HashListLine &line = lines.at(i);
        QCOMPARE(QString::fromUtf8(line.nameBytes()), names.at(i));
        QCOMPARE(line.size, std::optional<quint64>(QFileInfo(paths.at(i)).size()));
        const QByteArray digest =
            QByteArray(reinterpret_cast<const char *>(line.digest.data()), 32).toHex();
        const QByteArray toolHash = toolDigest(u"sha256sum"_s, paths.at(i));
        if (toolHash.isEmpty())
            QSKIP("sha256sum did not run");
        QCOMPARE(digest, toolHash);
    }
    QVERIFY(run.out.startsWith("275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f"
                               ":68:holiday.jpg\n"));
}

void BrindleDefsHashTest::filesItCannotHashAreToldAndSkipped()
{
    QTemporaryDir dir;
    const QString sample = writeTestFile(dir.path(), u"sample.bin"_s, "sample");
    const QString empty = writeTestFile(dir.path(), u"empty.bin"_s, {});
    const QString fifo = dir.filePath(u"fifo"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    const Run run =
        brindleDefs({u"hash"_s, dir.filePath(u"missing"_s), fifo, empty, dir.path(), sample});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out.count('\n'), 1);
    QVERIFY(run.out.endsWith(":6:sample.bin\n"));
    const QList<QByteArray> errors = run.err.trimmed().split('\n');
    QCOMPARE(errors.size(), 4);
    QVERIFY(errors.at(0).endsWith("missing: it does not exist"));
    QVERIFY(errors.at(1).endsWith("fifo: it is not a regular file"));
    QVERIFY(errors.at(2).endsWith("empty.bin: it is empty, and an empty file makes no signature"));
    QVERIFY(errors.at(3).endsWith(": it is not a regular file"));

    QCOMPARE(brindleDefs({u"hash"_s}).exitCode, 2);
}

QTEST_GUILESS_MAIN(BrindleDefsHashTest)
#include "tst_brindle_defs_hash.moc"
