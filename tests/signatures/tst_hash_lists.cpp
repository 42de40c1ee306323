/*
 * Checks how lines of hash lists are parsed, first one at a time through HashListLine::parse() and
 * then as whole lists through HashListReader. readAll() feeds a list in pieces of a chosen size,
 * collects the signatures the sink receives, and takes the tally after finish(). A large table
 * gives one row for each rule of the three formats, with the expected kind of line and either its
 * fields or its fault. The last tests read what sha256sum writes and hashes from md5sum, so the
 * parser is also held against the real tools.
 */
#include "support/hash_list_files.h"

#include "signatures/hash_list_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// Known digests in lower case, as hexOf() gives them: three of the 68-byte EICAR test file, and
// kEmptySha256, the hash of no bytes at all, which a list may not contain.
const QByteArray kEicarSha256 = "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f";
const QByteArray kEicarMd5 = "44d88612fea8a8f36de82e1278abb02f";
const QByteArray kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QByteArray kEicarSha1 = "3395856ce81f2b7382dee72602f798b642f14140";

struct Read {
    // Holds only the lines that were handed to the sink; malformed ones show up in the tally
    // alone.
    QList<HashListLine> signatures;
    ListTally tally;
};

// `pieceSize` must be above 0, or the loop would not advance. The last piece is whatever remains:
// 10 bytes in pieces of 7 are fed as 7 and 3.
Read readAll(HashListFormat format, QByteArrayView bytes, qsizetype pieceSize)
{
    Read read;
    HashListReader reader(format, [&read](const HashListLine &line) {
        read.signatures.append(line);
        return true;
    });
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        reader.feed(bytes.sliced(at, std::min(pieceSize, bytes.size() - at)));
    // A last line without a line end is complete only now, so the tally is taken after this call.
    reader.finish();
    read.tally = reader.tally();
    return read;
}

QByteArray hexOf(const HashListLine &line)
{
    // Only the first digestBytes() bytes belong to the hash, which gives 32, 40 or 64 digits
    // depending on its kind.
    return QByteArray(reinterpret_cast<const char *>(line.digest.data()),
                      qsizetype(line.digestBytes()))
        .toHex();
}

} // namespace

// The three list formats line by line, read in pieces of any size, and read
// as sha256sum and md5sum themselves write them.
class HashListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatComesFromTheSuffix();
    void readsOneLine_data();
    void readsOneLine();
    void piecesOfAnySizeReadAlike_data();
    void piecesOfAnySizeReadAlike();
    void theSinkCanEndTheReading();
    void readsWhatSha256sumWrites_data();
    void readsWhatSha256sumWrites();
    void readsMd5sumHashesAsHdbLines();
};

void HashListsTest::formatComesFromTheSuffix()
{
    QCOMPARE(hashListFormatOf(u"main.hsb"), HashListFormat::Hsb);
    // The suffix is compared without regard to case.
    QCOMPARE(hashListFormatOf(u"OLD.HDB"), HashListFormat::Hdb);
    QCOMPARE(hashListFormatOf(u"samples.sha256"), HashListFormat::Sha256Sum);
    QCOMPARE(hashListFormatOf(u"notes.txt"), std::nullopt);
    // The name consists of the letters alone, without a dot, so it has no suffix.
    QCOMPARE(hashListFormatOf(u"hsb"), std::nullopt);
    QCOMPARE(hashKindOf(HashListFormat::Hdb), HashKind::Md5);
}

void HashListsTest::readsOneLine_data()
{
    QTest::addColumn<HashListFormat>("format");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<HashListLine::Kind>("kind");
    QTest::addColumn<LineFault>("fault");
    QTest::addColumn<QByteArray>("digest");
    // The value -2 stands for the largest 64-bit size, which this signed column cannot hold.
    QTest::addColumn<qint64>("size"); // -1: any size
    QTest::addColumn<QByteArray>("name");

    using K = HashListLine::Kind;
    const auto hsb = HashListFormat::Hsb;
    const auto hdb = HashListFormat::Hdb;
    const auto sum = HashListFormat::Sha256Sum;
    const QByteArray e = kEicarSha256;
    // The fault given here only fills the column: readsOneLine() compares it for malformed lines
    // alone. The same goes for ignored lines.
    const auto ok = [](const char *tag, HashListFormat format, const QByteArray &line,
                       const QByteArray &digest, qint64 size, const QByteArray &name) {
        QTest::newRow(tag) << format << line << K::Signature << LineFault::BadLayout << digest
                           << size << name;
    };
    const auto bad = [](const char *tag, HashListFormat format, const QByteArray &line,
                        LineFault fault) {
        QTest::newRow(tag) << format << line << K::Malformed << fault << QByteArray() << qint64(0)
                           << QByteArray();
    };
    const auto ignored = [](const char *tag, HashListFormat format, const QByteArray &line) {
        QTest::newRow(tag) << format << line << K::Ignored << LineFault::BadLayout << QByteArray()
                           << qint64(0) << QByteArray();
    };

    ok("hsb", hsb, e + ":68:EICAR-Test-File", e, 68, "EICAR-Test-File");
    ok("hsb upper-case hex", hsb, e.toUpper() + ":68:X", e, 68, "X");
    ok("hsb CR LF", hsb, e + ":68:X\r", e, 68, "X");
    ok("hsb blanks around", hsb, " \t" + e + ":68:X \t", e, 68, "X");
    // A number after the name is an engine level and is left out of the name; the next row has two
    // of them.
    ok("hsb any size, engine level", hsb, e + ":*:X:73", e, -1, "X");
    ok("hsb two engine levels", hsb, e + ":68:X:51:255", e, 68, "X");
    // This is 2 to the power of 64, less 1, the last size that fits. One more is refused as
    // BadSize further down.
    ok("hsb largest size", hsb, e + ":18446744073709551615:X", e, -2, "X");
    ok("hsb long name cut", hsb, e + ":68:" + QByteArray(200, 'a'), e, 68, QByteArray(128, 'a'));
    // The two-byte character would take bytes 128 and 129. A cut at 128 would split it, so the
    // name ends after the 127 letters before it.
    ok("hsb name cut before a whole character", hsb,
       e + ":68:" + QByteArray(127, 'a') + "\xc3\xa9zz", e, 68, QByteArray(127, 'a'));
    ignored("hsb comment", hsb, "# " + e + ":68:X");
    ignored("hsb indented comment", hsb, "  #x");
    ignored("hsb empty", hsb, "");
    ignored("hsb blanks", hsb, " \t\r");
    bad("hsb MD5 hash", hsb, kEicarMd5 + ":68:X", LineFault::BadHash);
    // ClamAV's .hsb lists hold SHA-1 hashes too, told apart by their length.
    ok("hsb SHA-1", hsb, kEicarSha1 + ":68:EICAR-Test-File", kEicarSha1, 68, "EICAR-Test-File");
    ok("hsb SHA-1 any size", hsb, kEicarSha1.toUpper() + ":*:X", kEicarSha1, -1, "X");
    bad("hsb empty file's SHA-1", hsb, "da39a3ee5e6b4b0d3255bfef95601890afd80709:*:Empty",
        LineFault::EmptyContent);
    // One digit more than a SHA-1 hash has; only the exact lengths are taken, not a valid
    // beginning.
    bad("hsb 41 digits", hsb, kEicarSha1 + "0:68:X", LineFault::BadHash);
    bad("hsb not hex", hsb, e.left(63) + "g:68:X", LineFault::BadHash);
    bad("hsb size with a letter", hsb, e + ":6x:X", LineFault::BadSize);
    bad("hsb negative size", hsb, e + ":-1:X", LineFault::BadSize);
    bad("hsb size past 64 bits", hsb, e + ":18446744073709551616:X", LineFault::BadSize);
    bad("hsb empty size", hsb, e + "::X", LineFault::BadSize);
    bad("hsb size 0", hsb, kEmptySha256 + ":0:Empty", LineFault::EmptyContent);
    // No size gives it away here, so the hash itself must be recognised as that of empty content.
    bad("hsb empty file's hash, any size", hsb, kEmptySha256 + ":*:Empty", LineFault::EmptyContent);
    bad("hsb no name", hsb, e + ":68:", LineFault::NoName);
    // The number after the empty field is not moved up to serve as the name.
    bad("hsb no name before a level", hsb, e + ":68::73", LineFault::NoName);
    bad("hsb one field short", hsb, e + ":68", LineFault::BadLayout);
    bad("hsb words after the name", hsb, e + ":68:X:not a level", LineFault::BadLayout);
    // A name of 200 bytes is only cut, but a line of this length is refused as a whole.
    bad("hsb too long", hsb, e + ":68:" + QByteArray(9000, 'x'), LineFault::TooLong);
    bad("hsb sha256sum line", hsb, e + "  eicar.com", LineFault::BadLayout);

    ok("hdb", hdb, kEicarMd5 + ":68:EICAR-Test-File", kEicarMd5, 68, "EICAR-Test-File");
    ok("hdb any size", hdb, kEicarMd5.toUpper() + ":*:X", kEicarMd5, -1, "X");
    // The hash is sound but of the wrong kind for this format, which takes MD5 only.
    bad("hdb SHA-256 hash", hdb, e + ":68:X", LineFault::BadHash);
    bad("hdb empty file's hash", hdb, "d41d8cd98f00b204e9800998ecf8427e:*:X",
        LineFault::EmptyContent);

    ok("sha256sum text", sum, e + "  eicar.com", e, -1, "eicar.com");
    ok("sha256sum binary", sum, e + " *eicar.com", e, -1, "eicar.com");
    // The separator is two characters long, so the third blank already belongs to the name. Blanks
    // at the end are kept too, whereas an .hsb line loses them.
    ok("sha256sum blanks in the name kept", sum, e + "   two  blanks ", e, -1, " two  blanks ");
    // The backslash before the hash announces escapes in the name: backslash and n become a line
    // feed, backslash and r a carriage return, and two backslashes one.
    ok("sha256sum escaped name", sum, "\\" + e + "  new\\nline\\\\back\\rcr", e, -1,
       "new\nline\\back\rcr");
    ok("sha256sum upper-case hex", sum, e.toUpper() + "  x", e, -1, "x");
    // A bare carriage return at the end belongs to the line end and is dropped; one in a name has
    // to be written as an escape.
    ok("sha256sum CR LF", sum, e + "  x\r", e, -1, "x");
    ignored("sha256sum comment", sum, "#" + e + "  x");
    bad("sha256sum unknown escape", sum, "\\" + e + "  a\\tb", LineFault::BadLayout);
    bad("sha256sum escape at the end", sum, "\\" + e + "  a\\", LineFault::BadLayout);
    bad("sha256sum one blank", sum, e + " x", LineFault::BadLayout);
    bad("sha256sum a tab", sum, e + "\tx", LineFault::BadLayout);
    bad("sha256sum hash only", sum, e, LineFault::NoName);
    bad("sha256sum empty name", sum, e + "  ", LineFault::NoName);
    bad("sha256sum short hash", sum, e.left(63) + "  x", LineFault::BadHash);
    bad("sha256sum long hash", sum, e + "0  x", LineFault::BadHash);
    // The line begins with the name of the algorithm, so what stands in the place of the hash is
    // not one.
    bad("sha256sum tagged form", sum, "SHA256 (x) = " + e, LineFault::BadHash);
    bad("sha256sum empty file's hash", sum, kEmptySha256 + "  empty", LineFault::EmptyContent);
    bad("sha256sum hsb line", sum, e + ":68:X", LineFault::BadLayout);
}

void HashListsTest::readsOneLine()
{
    QFETCH(HashListFormat, format);
    QFETCH(QByteArray, line);
    QFETCH(HashListLine::Kind, kind);
    QFETCH(qint64, size);

    const HashListLine read = HashListLine::parse(format, line);
    QCOMPARE(read.kind, kind);
    if (kind == HashListLine::Kind::Malformed)
        QTEST(read.fault, "fault");
    // Ignored and malformed lines have nothing more to compare; their remaining columns are
    // fillers.
    if (kind != HashListLine::Kind::Signature)
        return;
    QFETCH(QByteArray, digest);
    // An .hdb row is MD5 by its format. In the others the length decides: 40 digits are the 20
    // bytes of a SHA-1 hash, and 64 digits a SHA-256 one.
    const HashKind expectedKind = format == HashListFormat::Hdb ? HashKind::Md5
                                  : digest.size() == 40         ? HashKind::Sha1
                                                                : HashKind::Sha256;
    QCOMPARE(read.hashKind, expectedKind);
    QCOMPARE(hexOf(read), digest);
    if (size == -1)
        QCOMPARE(read.size, std::nullopt);
    else if (size == -2)
        QCOMPARE(read.size, std::optional<quint64>(~quint64(0)));
    else
        QCOMPARE(read.size, std::optional<quint64>(quint64(size)));
    QTEST(read.nameBytes().toByteArray(), "name");
}

void HashListsTest::piecesOfAnySizeReadAlike_data()
{
    QTest::addColumn<qsizetype>("pieceSize");
    // Pieces of 1 and 2 bytes split the byte order mark, 65 is a SHA-256 hash and its colon, 8193
    // is just past 8 KiB, and 1 MiB takes the whole list in one piece.
    for (qsizetype size : {1, 2, 7, 65, 8193, 1 << 20})
        QTest::addRow("%lld bytes", qlonglong(size)) << size;
}

void HashListsTest::piecesOfAnySizeReadAlike()
{
    QFETCH(qsizetype, pieceSize);
    // A byte order mark, CR LF, a blank line, a bad line, a line without an
    // end in sight, and a last line without a line end.
    const QByteArray list = QByteArray() + "\xEF\xBB\xBF# made by hand\r\n" + kEicarSha256 +
                            ":68:First\r\n\r\nnot a hash:1:Bad\n" + QByteArray(20000, 'x') + "\n" +
                            kEicarSha256.toUpper() + ":*:Last";
    const Read read = readAll(HashListFormat::Hsb, QByteArrayView(list), pieceSize);
    QCOMPARE(read.signatures.size(), 2);
    QCOMPARE(read.signatures.at(0).nameBytes(), "First");
    QCOMPARE(read.signatures.at(1).nameBytes(), "Last");
    QCOMPARE(read.signatures.at(1).size, std::nullopt);
    QCOMPARE(read.tally.signatures, 2);
    QCOMPARE(read.tally.count(LineFault::BadHash), 1);
    // The 20000 bytes count as one long line even when they arrive in many pieces, and reading
    // resumes properly at the next line.
    QCOMPARE(read.tally.count(LineFault::TooLong), 1);
    // The comment and the blank line are passed over without being counted as skipped.
    QCOMPARE(read.tally.skipped(), 2);
}

void HashListsTest::theSinkCanEndTheReading()
{
    int taken = 0;
    HashListReader reader(HashListFormat::Hsb,
                          [&taken](const HashListLine &) { return ++taken < 2; });
    const QByteArray line = kEicarSha256 + ":68:X\n";
    QVERIFY(reader.feed(line));
    // The first of these two lines is the second the sink sees, and its false ends the reading;
    // the other line is not handed on.
    QVERIFY(!reader.feed(QByteArray(line + line)));
    // The end is lasting: later pieces and finish() give false as well, and the sink is not called
    // again.
    QVERIFY(!reader.feed(line));
    QVERIFY(!reader.finish());
    QCOMPARE(taken, 2);
    // The sink was called twice, but the line it answered with false is not counted.
    QCOMPARE(reader.tally().signatures, 1);
}

void HashListsTest::readsWhatSha256sumWrites_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("text") << QStringList();
    QTest::newRow("binary") << QStringList{u"--binary"_s};
}

void HashListsTest::readsWhatSha256sumWrites()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The line feed, the backslash and the carriage return make sha256sum escape the name, and the
    // leading asterisk could be taken for the mark of binary mode. The doubled and trailing blanks
    // must survive.
    const QStringList names{u"eicar.com"_s, u"two  blanks "_s, u"new\nline"_s,  u"back\\slash"_s,
                            u"cr\rname"_s,  u"*star"_s,        u"ünïcode.bin"_s};
    // File 1 holds 100 times 'b', file 2 holds 200 times 'c', and so on. None is empty, since the
    // reader refuses the hash of empty content.
    for (qsizetype i = 0; i < names.size(); ++i)
        writeTestFile(dir.path(), names.at(i),
                      i == 0 ? eicarTestFile() : QByteArray(int(100 * i), char('a' + i)));
    // Run inside the folder with bare names, so that the output holds those names without a path.
    const QByteArray out = runHashTool(u"sha256sum"_s, options + names, dir.path());
    if (out.isEmpty())
        QSKIP("sha256sum did not run");
    // Pieces of 5 bytes cut through hashes, separators and escapes alike.
    const Read read = readAll(HashListFormat::Sha256Sum, out, 5);
    QCOMPARE(read.tally.skipped(), 0);
    QCOMPARE(read.signatures.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const HashListLine &line = read.signatures.at(i);
        QCOMPARE(QString::fromUtf8(line.nameBytes()), names.at(i));
        QCOMPARE(hexOf(line), toolDigest(u"sha256sum"_s, dir.filePath(names.at(i))));
        QCOMPARE(line.size, std::nullopt);
    }
    QCOMPARE(hexOf(read.signatures.at(0)), kEicarSha256);
}

void HashListsTest::readsMd5sumHashesAsHdbLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sample = writeTestFile(dir.path(), u"eicar.com"_s, eicarTestFile());
    const QByteArray md5 = toolDigest(u"md5sum"_s, sample);
    if (md5.isEmpty())
        QSKIP("md5sum did not run");
    QCOMPARE(md5, kEicarMd5);
    // md5sum's own output has no size and no colons, so an .hdb line is put together from its
    // hash.
    const QByteArray list = md5 + ":68:EICAR-Test-File\n";
    const Read read = readAll(HashListFormat::Hdb, list, 1 << 20);
    QCOMPARE(read.signatures.size(), 1);
    QCOMPARE(read.signatures.at(0).hashKind, HashKind::Md5);
    QCOMPARE(hexOf(read.signatures.at(0)), md5);
}

QTEST_GUILESS_MAIN(HashListsTest)
#include "tst_hash_lists.moc"
