#include "archive/archive_walk.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kSample = QByteArray("a member that the test looks for\n").repeated(4);

struct Walked {
    ArchiveWalkEnd end;
    QList<QByteArray> paths;       // every member met
    QList<QByteArray> samplePaths; // those whose content is the sample
    qsizetype largestContent = 0;
};

Walked walk(const QString &path, ArchiveBounds bounds = {})
{
    Walked walked;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return walked;
    const auto size = quint64(::lseek(fd, 0, SEEK_END));
    const ArchiveKind kind = archive_sniff::kindOfFile(fd, size);
    const std::atomic<bool> stop{false};
    ArchiveWalk archiveWalk(stop, bounds);
    walked.end = archiveWalk.walkFile(
        fd, size, kind, QFile::encodeName(path), [&walked](const ArchiveMember &member) {
            walked.paths.append(member.pathText());
            if (member.content == kSample)
                walked.samplePaths.append(member.pathText());
            walked.largestContent = std::max(walked.largestContent, member.content.size());
            return true;
        });
    ::close(fd);
    return walked;
}

} // namespace

class ArchiveWalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kindsByFirstBytes_data();
    void kindsByFirstBytes();
    void chanceMarksAreNoArchives_data();
    void chanceMarksAreNoArchives();
    void hostileArchivesEndWithinTheBounds_data();
    void hostileArchivesEndWithinTheBounds();
    void nestedMembersAreReachedUpToTheDepth();
    void aCompressedFileHoldsOneMemberNamedAfterIt();

private:
    TempProgramFolder m_folder;
};

void ArchiveWalkTest::initTestCase()
{
    QProcess maker;
    maker.start(u"python3"_s, {QFINDTESTDATA("make_archives.py"), m_folder.path()});
    QVERIFY(maker.waitForFinished(deadlineMs(120000)));
    QCOMPARE(maker.exitCode(), 0);
}

void ArchiveWalkTest::kindsByFirstBytes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::newRow("zip") << u"nest.zip"_s << int(ArchiveKind::Container);
    QTest::newRow("gzip") << u"sample.txt.gz"_s << int(ArchiveKind::Compressed);
    QTest::newRow("text") << u"sample.txt"_s << int(ArchiveKind::None);
}

// The kind comes from the bytes: a name says nothing.
void ArchiveWalkTest::kindsByFirstBytes()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFile bytes(m_folder.path() + u'/' + file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QCOMPARE(int(archive_sniff::kindOfBytes(bytes.readAll())), kind);
    QCOMPARE(int(archive_sniff::kindOfFile(bytes.handle(), quint64(bytes.size()))), kind);
}

void ArchiveWalkTest::chanceMarksAreNoArchives_data()
{
    QTest::addColumn<QByteArray>("head");
    // First bytes of files of random content that once passed for archives.
    QTest::newRow("gzip's two bytes") << QByteArray("\x1f\x8b\xf2\x03");
    QTest::newRow("compress's two bytes") << QByteArray("\x1f\x9d\x5f\x44");
    QTest::newRow("binary cpio, big-endian") << QByteArray("\x71\xc7\xc9\x1d");
    QTest::newRow("binary cpio, little-endian") << QByteArray("\xc7\x71\x40\x7f");
}

// A few bytes of mark that random content holds by chance (one file in some
// 30,000 for a two-byte mark) tell no archive; and read as a compressed file
// all the same, such bytes are no member of themselves, level after level.
void ArchiveWalkTest::chanceMarksAreNoArchives()
{
    QFETCH(QByteArray, head);
    QByteArray bytes = head;
    for (int i = 0; bytes.size() < 600; ++i)
        bytes += char((i * 131 + 17) % 251);
    QCOMPARE(int(archive_sniff::kindOfBytes(bytes)), int(ArchiveKind::None));
    const std::atomic<bool> stop{false};
    int members = 0;
    const ArchiveWalkEnd end =
        ArchiveWalk(stop).walkBytes(bytes, ArchiveKind::Compressed, "file.bin",
                                    [&members](const ArchiveMember &) { return ++members > 0; });
    QCOMPARE(members, 0);
    QVERIFY(end.shortfall != ArchiveShortfall::TooDeep);
}

void ArchiveWalkTest::hostileArchivesEndWithinTheBounds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("shortfall");
    QTest::addColumn<QByteArray>("member");
    QTest::newRow("bomb") << u"bomb.zip"_s << int(ArchiveShortfall::Bomb) << QByteArray();
    QTest::newRow("corrupt") << u"corrupt.zip"_s << int(ArchiveShortfall::Damaged) << QByteArray();
    QTest::newRow("many members") << u"many.zip"_s << int(ArchiveShortfall::TooManyMembers)
                                  << QByteArray();
    QTest::newRow("encrypted") << u"encrypted.zip"_s << int(ArchiveShortfall::Encrypted)
                               << QByteArray("secret/sample.txt");
}

// Each ends at its bound, says which, and never holds more than the member
// bound of one member.
void ArchiveWalkTest::hostileArchivesEndWithinTheBounds()
{
    QFETCH(QString, file);
    QFETCH(int, shortfall);
    QFETCH(QByteArray, member);
    const Walked walked = walk(m_folder.path() + u'/' + file);
    QCOMPARE(int(walked.end.shortfall), shortfall);
    QCOMPARE(walked.end.shortfallMember, member);
    QVERIFY(walked.largestContent <= qsizetype(ArchiveBounds::kMemberBytes));
    QVERIFY(walked.end.bytesExpanded <= ArchiveBounds::kTotalBytes);
    QVERIFY(walked.end.members <= ArchiveBounds::kMembers + 1);
}

// The sample 21 archives deep is past the depth bound; with a deeper bound it
// is found, at its full path.
void ArchiveWalkTest::nestedMembersAreReachedUpToTheDepth()
{
    const Walked bounded = walk(m_folder.path() + u"/nest.zip"_s);
    QCOMPARE(int(bounded.end.shortfall), int(ArchiveShortfall::TooDeep));
    QVERIFY(bounded.samplePaths.isEmpty());
    QCOMPARE(bounded.end.shortfallMember.count(memberSeparator()), ArchiveBounds::kDepth - 1);

    ArchiveBounds deeper;
    deeper.depth = 30;
    const Walked whole = walk(m_folder.path() + u"/nest.zip"_s, deeper);
    QCOMPARE(int(whole.end.shortfall), int(ArchiveShortfall::None));
    QCOMPARE(whole.samplePaths.size(), 1);
    QVERIFY(
        whole.samplePaths.first().startsWith("nest \xc2\xbb level18 \xc2\xbb level17 \xc2\xbb "));
    QVERIFY(whole.samplePaths.first().endsWith(" \xc2\xbb dir/sample.txt"));
}

// A gzip file holds one member named after it. A member lying about its size
// is read no further than the member bound.
void ArchiveWalkTest::aCompressedFileHoldsOneMemberNamedAfterIt()
{
    const Walked gz = walk(m_folder.path() + u"/sample.txt.gz"_s);
    QCOMPARE(int(gz.end.shortfall), int(ArchiveShortfall::None));
    QCOMPARE(gz.paths, QList<QByteArray>{"sample.txt"});
    QCOMPARE(gz.samplePaths, QList<QByteArray>{"sample.txt"});

    ArchiveBounds small;
    small.memberBytes = 1 << 20;
    const Walked liar = walk(m_folder.path() + u"/liar.zip"_s, small);
    // libarchive finds its headers at odds, or reads the 100 bytes they say.
    QVERIFY(liar.end.shortfall == ArchiveShortfall::Damaged ||
            liar.paths == QList<QByteArray>{"liar.bin"});
    QVERIFY(liar.largestContent <= qsizetype(small.memberBytes));
}

QTEST_GUILESS_MAIN(ArchiveWalkTest)
#include "tst_archive_walk.moc"
