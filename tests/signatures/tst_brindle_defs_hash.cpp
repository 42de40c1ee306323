/*
 * Runs the `brindle-defs` program as a child process and judges it by its exit code, standard
 * output and standard error. The expected hashes come from sha256sum run on the same files, so the
 * program is measured against an independent tool rather than against itself. Two of the tests
 * also pass the printed lines through HashListReader, which shows that the output is a list the
 * reader takes without skipping a line. Each test makes its files in a temporary folder of its
 * own, so the tests can run in any order.
 */
#include "support/hash_list_files.h"

#include "signatures/hash_list_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

struct Run {
    // Stays at -1 when the program could not start or did not end in time, which none of the
    // expected codes 0, 1 and 2 can be mistaken for.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A failed start and a missed deadline both give the default Run, so callers see them as a wrong
// exit code. The output is read only after the program has ended and is therefore complete.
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
    void membersAreHashedAsSha256sumHashesThem();
    void importedFeedHoldsWhatSha256sumGives();
    void importTellsWhatItCannotTake();
};

void BrindleDefsHashTest::itsLinesReadBackAsTheFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The second name holds a colon and a line feed, which in an .hsb line would end a field and
    // the line itself. The third content begins with a null byte, so its length is given rather
    // than taken from the string.
    const QList<QPair<QString, QByteArray>> files{{u"holiday.jpg"_s, eicarTestFile()},
                                                  {u"odd: name\nhere"_s, QByteArray(70000, '\x01')},
                                                  {u"ünïcode.bin"_s, QByteArray("\0\xff\0", 3)}};
    QStringList paths;
    for (const auto &[name, content] : files)
        paths.append(writeTestFile(dir.path(), name, content));
    // A link given by name hashes what it leads to, under the link's name.
    QFile::link(paths.at(0), dir.filePath(u"link.jpg"_s));
    // The link goes last, so index 3 means the link in the paths, in the names and in the lines
    // read back.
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
    // The colon and the line feed come back as underscores, while the inner blank and the letters
    // beyond ASCII are kept.
    const QStringList names{u"holiday.jpg"_s, u"odd_ name_here"_s, u"ünïcode.bin"_s, u"link.jpg"_s};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const HashListLine &line = lines.at(i);
        QCOMPARE(QString::fromUtf8(line.nameBytes()), names.at(i));
        // QFileInfo follows the link, so the link's line must carry the 68 bytes of its target and
        // not the length of the link itself.
        QCOMPARE(line.size, std::optional<quint64>(QFileInfo(paths.at(i)).size()));
        const QByteArray digest =
            QByteArray(reinterpret_cast<const char *>(line.digest.data()), 32).toHex();
        // For the name with a line feed, sha256sum puts a backslash before the hash; toolDigest
        // drops it, so this file compares like the others.
        const QByteArray toolHash = toolDigest(u"sha256sum"_s, paths.at(i));
        if (toolHash.isEmpty())
            QSKIP("sha256sum did not run");
        QCOMPARE(digest, toolHash);
    }
    // Pins the exact text of a line, which the reader alone would not do, since it also takes
    // upper-case digits and surrounding blanks.
    QVERIFY(run.out.startsWith("275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f"
                               ":68:holiday.jpg\n"));
}

void BrindleDefsHashTest::filesItCannotHashAreToldAndSkipped()
{
    QTemporaryDir dir;
    const QString sample = writeTestFile(dir.path(), u"sample.bin"_s, "sample");
    const QString empty = writeTestFile(dir.path(), u"empty.bin"_s, {});
    const QString fifo = dir.filePath(u"fifo"_s);
    // A plain open of a fifo for reading waits for a writer, and there is none here, so a program
    // that tried it would hang until the deadline.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    // The one good file stands last, so its line shows that the four refusals before it do not end
    // the run.
    const Run run =
        brindleDefs({u"hash"_s, dir.filePath(u"missing"_s), fifo, empty, dir.path(), sample});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out.count('\n'), 1);
    QVERIFY(run.out.endsWith(":6:sample.bin\n"));
    // Trimming first removes the last line end, which would otherwise split off an empty fifth
    // entry. The messages are expected in the order of the arguments.
    const QList<QByteArray> errors = run.err.trimmed().split('\n');
    QCOMPARE(errors.size(), 4);
    QVERIFY(errors.at(0).endsWith("missing: it does not exist"));
    QVERIFY(errors.at(1).endsWith("fifo: it is not a regular file"));
    QVERIFY(errors.at(2).endsWith("empty.bin: it is empty, and an empty file makes no signature"));
    QVERIFY(errors.at(3).endsWith(": it is not a regular file"));

    // With no file named the code is 2, apart from the 1 given when files were named but some
    // could not be hashed.
    QCOMPARE(brindleDefs({u"hash"_s}).exitCode, 2);
}

// With --members, an archive made by tar gives a line for each member that
// holds bytes, named by its bare name, with the hash sha256sum gives the file
// it was made from; a file that is no archive gives its own line.
void BrindleDefsHashTest::membersAreHashedAsSha256sumHashesThem()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"in/docs"_s));
    const QString eicar =
        writeTestFile(dir.path() + u"/in/docs"_s, u"eicar.com"_s, eicarTestFile());
    const QString other =
        writeTestFile(dir.path() + u"/in"_s, u"other.bin"_s, QByteArray(5000, '\x07'));
    // As a member, an empty file is passed over without a message and the exit code stays 0. Named
    // directly, as in the test above, it is reported and makes the code 1.
    writeTestFile(dir.path() + u"/in"_s, u"empty.txt"_s, {});
    const QString plain = writeTestFile(dir.path(), u"plain.txt"_s, "no archive\n");
    const QString tarball = dir.filePath(u"bundle.tar.gz"_s);
    QProcess tar;
    tar.setWorkingDirectory(dir.path());
    // tar runs inside the folder and gets a relative name, so the members are stored as paths such
    // as in/docs/eicar.com, of which the output keeps only the last part.
    tar.start(u"tar"_s, {u"czf"_s, tarball, u"in"_s});
    QVERIFY(tar.waitForFinished(deadlineMs()));
    if (tar.exitCode() != 0)
        QSKIP("tar did not run");

    const Run run = brindleDefs({u"hash"_s, u"--members"_s, tarball, plain});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // The plain file was the last argument, so its line is the last one; what remains belongs to
    // the archive.
    const QByteArray plainLine = lines.takeLast();
    // The order of the members depends on how tar read the folder, so both sides are sorted before
    // they are compared.
    std::sort(lines.begin(), lines.end());
    QList<QByteArray> expected{toolDigest(u"sha256sum"_s, eicar) + ":68:eicar.com",
                               toolDigest(u"sha256sum"_s, other) + ":5000:other.bin"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(lines, expected);
    QCOMPARE(plainLine, toolDigest(u"sha256sum"_s, plain) + ":11:plain.txt");
}

// A plain list of digests as the public sample feeds publish it: comments,
// upper and lower case, quotes, a repeat, a line that is no digest.
void BrindleDefsHashTest::importedFeedHoldsWhatSha256sumGives()
{
    QTemporaryDir dir;
    const QString first = writeTestFile(dir.path(), u"sample.exe"_s, eicarTestFile());
    const QString second = writeTestFile(dir.path(), u"other.bin"_s, QByteArray(5000, '\x02'));
    const QByteArray firstHash = toolDigest(u"sha256sum"_s, first);
    const QByteArray secondHash = toolDigest(u"sha256sum"_s, second);
    if (firstHash.isEmpty() || secondHash.isEmpty())
        QSKIP("sha256sum did not run");
    // Counted from 1, the feed has two comments, the first hash in upper case, the second in
    // quotes, a blank line, the first hash again, the bad line as number 7, and the second hash
    // again with a further field after a comma.
    const QString feed = writeTestFile(
        dir.path(), u"full_sha256.txt"_s,
        "################\n# a feed of samples\n" + firstHash.toUpper() + "\r\n\"" + secondHash +
            "\"\n\n" + firstHash + "\nnot a digest\n" + secondHash + ",2027-01-01\n");

    const Run run = brindleDefs({u"import-sha256"_s, feed});

    // A line that is no digest does not fail an import as long as others could be taken.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("full_sha256.txt:7: not a SHA-256 digest"), run.err.constData());
    // Comments, the blank line and the repeats are not counted as skipped; only the bad line is.
    QVERIFY2(run.err.contains("full_sha256.txt: 1 line skipped"), run.err.constData());
    QList<HashListLine> lines;
    HashListReader reader(HashListFormat::Hsb, [&lines](const HashListLine &line) {
        lines.append(line);
        return true;
    });
    reader.feed(run.out);
    reader.finish();
    QCOMPARE(reader.tally().skipped(), 0);
    QCOMPARE(lines.size(), 2); // each digest once
    // The digests come in the order of their first appearance, in lower case whatever the feed
    // used.
    const QList<QByteArray> expected{firstHash, secondHash};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(lines.at(i).digest.data()), 32).toHex(),
                 expected.at(i));
        QCOMPARE(lines.at(i).size, std::nullopt); // any size
        // Without --name, the signatures are named after the feed file, less its suffix.
        QCOMPARE(lines.at(i).nameBytes(), "full_sha256"_ba);
    }
    const Run named = brindleDefs({u"import-sha256"_s, feed, u"--name"_s, u"Feed: samples"_s});
    QVERIFY(named.out.startsWith(QByteArray(firstHash + ":*:Feed_ samples\n")));
}

void BrindleDefsHashTest::importTellsWhatItCannotTake()
{
    QTemporaryDir dir;
    // The file can be read, but "abc" is too short for a digest, so nothing is left to print and
    // the import fails with 1.
    const QString none = writeTestFile(dir.path(), u"none.txt"_s, "# nothing yet\nabc\n");
    const Run empty = brindleDefs({u"import-sha256"_s, none});
    QCOMPARE(empty.exitCode, 1);
    QVERIFY(empty.out.isEmpty());
    QVERIFY2(empty.err.contains("none.txt: no SHA-256 digest in it"), empty.err.constData());
    const Run missing = brindleDefs({u"import-sha256"_s, dir.filePath(u"missing.txt"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("cannot read it as a list"));
    QCOMPARE(brindleDefs({u"import-sha256"_s, dir.path()}).exitCode, 1); // a folder
    QCOMPARE(brindleDefs({u"import-sha256"_s}).exitCode, 2);
}

QTEST_GUILESS_MAIN(BrindleDefsHashTest)
#include "tst_brindle_defs_hash.moc"
