/*
 * Checks how a folder of hash list files becomes one signature index plus the text shown about it.
 * Most tests build their own folder in a temporary directory through SignaturesFolder, load it,
 * then compare the list names, signature count, status text and a lookup of the EICAR digest. The
 * loader runs on real files, links and pipes, so some cases rest on POSIX calls and file
 * permissions. The last test reads an installed list instead and needs an environment variable to
 * find it.
 */
#include "support/hash_list_files.h"

#include "signatures/signature_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// The fields are SHA-256 in hex, size in bytes, then name. The size must stay equal to the 68 that
// findsEicar asks for, and the closing newline lets tests join several lines.
const QByteArray kEicarLine =
    "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f:68:EICAR-Test-File\n";

// Sets only the SHA-256 flag, so a match found with these digests cannot have come from an MD5
// signature.
FileDigests sha256Of(const QByteArray &content)
{
    FileDigests digests;
    const QByteArray sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    std::copy(sha256.begin(), sha256.end(), digests.sha256.begin());
    digests.hasSha256 = true;
    return digests;
}

// The folder made in the constructor must be the one pathIn names, or write() has nowhere to put
// its files. QTemporaryDir removes everything when the helper goes out of scope.
struct SignaturesFolder {
    SignaturesFolder() { QDir(dir.path()).mkdir(u"signatures"_s); }
    QString folder() const { return SignatureFolder::pathIn(dir.path()); }
    QString path(const QString &name) const { return folder() + u'/' + name; }
    // Replaces a file of the same name. A failed check here returns from this helper only: the
    // test is marked as failed but its body runs on. The bytes are flushed when the QFile is
    // destroyed, before a later load() looks.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    SignatureLoad load() const { return SignatureFolder::load(folder()); }

    QTemporaryDir dir;
};

bool findsEicar(const SignatureLoad &load)
{
    return load.index->match(68, sha256Of(eicarTestFile())).has_value();
}

} // namespace

// The signatures folder of a program folder: which files are lists, the one
// line per list that the scan status box gets, and the lists it refuses
// without stopping at them.
class SignatureFolderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsEveryListAndSaysWhatItSkipped();
    void refusesAListWithOneLine_data();
    void refusesAListWithOneLine();
    void aMissingFolderHoldsNoLists();
    void anUnreadableFolderIsSaidOnce();
    void theStampFollowsTheLists();
    void theShippedListFindsTheEicarTestFile();
};

void SignatureFolderTest::loadsEveryListAndSaysWhatItSkipped()
{
    SignaturesFolder f;
    f.write(u"eicar.hsb"_s, "# the test file\n" + kEicarLine);
    // One good line, then one bad hash, one bad size and one missing name: three skipped. The
    // blank line is not counted.
    f.write(u"feed.hdb"_s, "44d88612fea8a8f36de82e1278abb02f:68:Eicar.Md5\nnot:a:hash\n"
                           "44d88612fea8a8f36de82e1278abb02f:sixty-eight:X\n\n"
                           "44d88612fea8a8f36de82e1278abb02f:68:\n");
    // The hashes "aa" and "bb" are too short, which gives two skipped lines. The upper-case suffix
    // must still be taken as a list.
    f.write(u"samples.SHA256"_s,
            "aa  only a hash of nothing\nbb\n"
            "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f  eicar.com\n");
    f.write(u"notes.txt"_s, "not a list at all\n");
    f.write(u".hidden.hsb"_s, "garbage\n");
    const SignatureLoad load = f.load();
    QStringList names;
    for (const ListLoad &list : load.lists)
        names.append(list.fileName);
    QCOMPARE(names, (QStringList{u"eicar.hsb"_s, u"feed.hdb"_s, u"samples.SHA256"_s}));
    // One signature from each list. The EICAR hash counts twice, because eicar.hsb gives it a size
    // and samples.SHA256 does not.
    QCOMPARE(load.index->signatureCount(), 3u);
    QVERIFY(findsEicar(load));
    // eicar.hsb gets no status line: its comment line is not a skipped line.
    QCOMPARE(load.statusLines(),
             (QStringList{u"Hash list feed.hdb: 3 lines skipped: 1 with a bad hash, 1 with a bad "
                          u"size, 1 without a name."_s,
                          u"Hash list samples.SHA256: 2 lines skipped: 2 with a bad hash."_s}));
}

void SignatureFolderTest::refusesAListWithOneLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("over 512 MB") << u"large"_s
                                 << u"Hash list bad.hsb not loaded: it is larger than 512 MB."_s;
    // An ordinary blocking open of a FIFO waits for a writer, so a loader that did that would hang
    // here instead of giving this line.
    QTest::newRow("a FIFO") << u"fifo"_s
                            << u"Hash list bad.hsb not loaded: it is not a regular file."_s;
    QTest::newRow("a folder") << u"folder"_s
                              << u"Hash list bad.hsb not loaded: it is not a regular file."_s;
    QTest::newRow("a dangling link")
        << u"dangling"_s
        << u"Hash list bad.hsb not loaded: it cannot be read (No such file or directory)."_s;
    QTest::newRow("no read right")
        << u"unreadable"_s
        << u"Hash list bad.hsb not loaded: it cannot be read (Permission denied)."_s;
}

// The refused list sits by name between two others, so the test also shows that loading goes on
// past it: a.hsb must still match and c.hsb must still be reported.
void SignatureFolderTest::refusesAListWithOneLine()
{
    QFETCH(QString, kind);
    SignaturesFolder f;
    f.write(u"a.hsb"_s, kEicarLine);
    const QByteArray bad = QFile::encodeName(f.path(u"bad.hsb"_s));
    if (kind == u"large"_s) {
        // Sparse: it takes no room, and must be refused without being read.
        f.write(u"bad.hsb"_s, kEicarLine);
        // One byte over the limit, the smallest size that has to be refused.
        QCOMPARE(::truncate(bad.constData(), SignatureFolder::kMaxListBytes + 1), 0);
    } else if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(bad.constData(), 0644), 0);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir(f.folder()).mkdir(u"bad.hsb"_s));
    } else if (kind == u"dangling"_s) {
        // The target is relative to the link's own folder, where no such file is created.
        QCOMPARE(::symlink("nowhere.hsb", bad.constData()), 0);
    } else {
        // Permission bits do not stop root from reading, so the expected refusal would not come.
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        f.write(u"bad.hsb"_s, kEicarLine);
        // The rights go only after the content is written, since write() has to open the file.
        QCOMPARE(::chmod(bad.constData(), 0), 0);
    }
    f.write(u"c.hsb"_s, "bad line\n");
    const SignatureLoad load = f.load();
    // A refused list keeps its entry in lists, so the count is three and not two.
    QCOMPARE(load.lists.size(), 3);
    QVERIFY(findsEicar(load));
    QFETCH(QString, line);
    QCOMPARE(
        load.statusLines(),
        (QStringList{line, u"Hash list c.hsb: 1 line skipped: 1 not in the list's format."_s}));
}

// A missing folder is a normal state, not an error: the index is still there to be asked, but is
// empty and wants no hash for a 68-byte file.
void SignatureFolderTest::aMissingFolderHoldsNoLists()
{
    QTemporaryDir dir;
    const SignatureLoad load = SignatureFolder::load(SignatureFolder::pathIn(dir.path()));
    QVERIFY(load.index);
    QVERIFY(load.index->isEmpty());
    QVERIFY(load.lists.isEmpty());
    QVERIFY(load.statusLines().isEmpty());
    QVERIFY(!load.index->needsFor(68).any());
}

// A plain file stands where the folder should be. Unlike a missing folder, this has to be
// reported, with one line for the whole folder.
void SignatureFolderTest::anUnreadableFolderIsSaidOnce()
{
    QTemporaryDir dir;
    QFile notAFolder(SignatureFolder::pathIn(dir.path()));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const SignatureLoad load = SignatureFolder::load(notAFolder.fileName());
    QVERIFY(load.index->isEmpty());
    QCOMPARE(load.statusLines(),
             QStringList{u"Hash lists not loaded: their folder cannot be read (it is not a "
                         u"folder)."_s});
}

void SignatureFolderTest::theStampFollowsTheLists()
{
    SignaturesFolder f;
    f.write(u"a.hsb"_s, kEicarLine);
    const QByteArray first = SignatureFolder::stamp(f.folder());
    QCOMPARE(SignatureFolder::stamp(f.folder()), first);
    // A file that is not a list must leave the stamp as it was.
    f.write(u"notes.txt"_s, "not a list");
    QCOMPARE(SignatureFolder::stamp(f.folder()), first);
    // Doubling the line changes the size as well as the content, so the check does not hang on how
    // finely the file system keeps times.
    f.write(u"a.hsb"_s, kEicarLine + kEicarLine);
    const QByteArray second = SignatureFolder::stamp(f.folder());
    QVERIFY(second != first);
    // Even an empty list changes the stamp, because the set of lists has changed.
    f.write(u"b.hdb"_s, {});
    QVERIFY(SignatureFolder::stamp(f.folder()) != second);
}

void SignatureFolderTest::theShippedListFindsTheEicarTestFile()
{
    // The default installation's list, where the build lays it out.
    const QString shipped = SignatureFolder::pathIn(qEnvironmentVariable("BRINDLE_PROGRAM_DIR"));
    const SignatureLoad load = SignatureFolder::load(shipped);
    QVERIFY(load.statusLines().isEmpty());
    // This count is what proves the list was found: a missing folder would also give no status
    // lines.
    QCOMPARE(load.index->signatureCount(), 1u);
    // The hash of the published text, as sha256sum gives it.
    QTemporaryDir dir;
    const QString sample = writeTestFile(dir.path(), u"innocent-name.txt"_s, eicarTestFile());
    const QByteArray toolHash = toolDigest(u"sha256sum"_s, sample);
    if (toolHash.isEmpty())
        QSKIP("sha256sum did not run");
    const auto match = load.index->match(68, sha256Of(eicarTestFile()));
    QVERIFY(match);
    // The list's hash, Qt's hash and the tool's hash must all agree, so a mistake in one of them
    // shows up here.
    QCOMPARE(match->digestHex().toLatin1(), toolHash);
    QCOMPARE(match->name, u"EICAR-Test-File"_s);
    QCOMPARE(match->listFile, u"eicar.hsb"_s);
}

QTEST_GUILESS_MAIN(SignatureFolderTest)
#include "tst_signature_folder.moc"
