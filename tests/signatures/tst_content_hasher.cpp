/*
 * Checks the content hasher, and the content check built on it, against real files, fifos, sockets
 * and links in temporary folders. Most tests follow one path: make an entry, record it with
 * seenAs() as a folder walk would, perhaps change it, then hash it and compare the outcome and the
 * digests. The order matters, because the recorded device, inode and size are what the hasher
 * compares the file with. Expected digests come mostly from the coreutils tools, and an inotify
 * watch shows whether an entry was opened at all. Two tests change a file from a second thread
 * while it is being hashed.
 */
#include "support/hash_list_files.h"

#include "signatures/content_check.h"
#include "signatures/content_hasher.h"
#include "signatures/signature_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// The flags ask for SHA-256, MD5 and SHA-1, in that order; kBoth leaves the last at its default.
constexpr HashNeeds kBoth{true, true};
constexpr HashNeeds kAll{true, true, true};

// The three overloads differ only in the array length, so the type of the digest picks the right
// one. They give lower-case digits, as the tools print them.
QByteArray hexOf(const std::array<std::uint8_t, 32> &digest)
{
    return QByteArray(reinterpret_cast<const char *>(digest.data()), 32).toHex();
}

QByteArray hexOf(const std::array<std::uint8_t, 16> &digest)
{
    return QByteArray(reinterpret_cast<const char *>(digest.data()), 16).toHex();
}

QByteArray hexOf(const std::array<std::uint8_t, 20> &digest)
{
    return QByteArray(reinterpret_cast<const char *>(digest.data()), 20).toHex();
}

// A file of `size` bytes that holds `data` bytes of content at `dataAt` and
// holes everywhere else, as the file system keeps them: nothing is written
// but the data.
QByteArray writeSparse(const QByteArray &path, qint64 size, qint64 dataAt, qsizetype data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const QByteArray content = QByteArray(data, 'd');
    // ftruncate sets the length without writing a byte, and pwrite then fills only the data range.
    // With `data` 0, pwrite returns 0 and the check still holds, which gives a file that is one
    // single hole.
    if (fd < 0 || ::ftruncate(fd, size) != 0 ||
        ::pwrite(fd, content.constData(), std::size_t(data), dataAt) != data)
        qFatal("cannot write the sparse test file");
    ::close(fd);
    return path;
}

// Runs `change` on a thread of its own, again and again, from before the
// constructor returns until the object goes.
class RepeatedChange {
public:
    // The first call runs on the caller's thread and is over before the new thread starts, so the
    // two never run the change at the same time and it needs no lock.
    explicit RepeatedChange(std::function<void()> change) : m_change(std::move(change))
    {
        m_change(); // at least once before anyone looks
        m_thread.reset(QThread::create([this] {
            while (!m_done.load())
                m_change();
        }));
        m_thread->start();
    }
    ~RepeatedChange()
    {
        // The flag has to be set before the wait, since nothing else ends the loop. The wait is
        // needed because the thread uses this object's members and whatever the change refers to.
        m_done = true;
        m_thread->wait(QDeadlineTimer(deadlineMs()));
    }

private:
    std::function<void()> m_change;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> m_done{false};
    std::unique_ptr<QThread> m_thread;
};

// A content of `size` bytes that differs from block to block.
QByteArray contentOf(qsizetype size)
{
    QByteArray content(size, Qt::Uninitialized);
    // The first term alone repeats after 256 bytes and would make all 256 KiB blocks alike; the
    // second shifts the pattern every 4093 bytes. Byte 0 is 0, and byte 262144, the first of the
    // second block, is 64, so a block read twice or out of order changes the hash.
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char((i * 131 + i / 4093) & 0xff);
    return content;
}

// lstat describes a link itself and not its target, so the record fits the entry as it stands in
// its folder. If the path cannot be looked up, the record is a default one.
SeenFile seenAs(const QByteArray &path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return {};
    return SeenFile{quint64(status.st_dev), quint64(status.st_ino), quint64(status.st_size)};
}

// The test paths are absolute, so AT_FDCWD plays no part in finding the file. With `seen` left
// null, the hasher gets no record to compare the file with.
ContentHasher::Result hashPath(const QByteArray &path, HashNeeds needs = kBoth,
                               const SeenFile *seen = nullptr)
{
    return ContentHasher::hash(AT_FDCWD, path.constData(), needs, seen);
}

struct Folder {
    QByteArray path(const char *name) const
    {
        return QFile::encodeName(dir.filePath(QString::fromUtf8(name)));
    }
    // Writing to a name that exists empties that file and keeps its inode, which the "grown" case
    // relies on. A subfolder in the name must have been made before.
    QByteArray write(const char *name, const QByteArray &content) const
    {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file");
        return path(name);
    }
    // Removes the folder and its content when the Folder goes, so it must outlive the use of the
    // paths.
    QTemporaryDir dir;
};

// Tells whether anything opened a path since the watch began. Opening an
// entry only to look at it (O_PATH) does not count, as the kernel tells.
class OpenWatch {
public:
    // Without IN_NONBLOCK, asking for events when there are none would wait instead of answering
    // no.
    explicit OpenWatch(const QByteArray &path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Only opens after this point are reported, so a test must finish its own writing to the
        // path before it makes the watch. IN_DONT_FOLLOW puts the watch on a link itself, should
        // the path be one.
        m_watching = ::inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_DONT_FOLLOW) >= 0;
    }
    ~OpenWatch() { ::close(m_fd); }
    bool isWatching() const { return m_watching; }
    bool sawAnOpen() const
    {
        char events[4096];
        // Reading takes the events out of the queue, so a second call tells only of later opens.
        // With an empty queue the read fails with -1, which counts as no open.
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    bool m_watching = false;
};

} // namespace

// The hasher gives the hashes the real tools give, opens nothing but regular
// files, and gives no hashes for a file that is not the one the walk saw.
class ContentHasherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashesAsSha256sumAndMd5sumDo_data();
    void hashesAsSha256sumAndMd5sumDo();
    void hashesOnlyWhatIsAsked();
    void neverOpensWhatIsNotAFile_data();
    void neverOpensWhatIsNotAFile();
    void givesNothingForAFileThatChanged_data();
    void givesNothingForAFileThatChanged();
    void aModeChangeAloneIsNoChange();
    void aFileThatKeepsGrowingIsNotHashed();
    void holes_data();
    void holes();
    void severalThreadsAtOnce();
    void stopsWhenAsked();
    void theCheckReadsOnlyFilesOfAListedSize();
};

void ContentHasherTest::hashesAsSha256sumAndMd5sumDo_data()
{
    QTest::addColumn<qsizetype>("size");
    const qsizetype block = 256 * 1024;
    // The sizes cover an empty file and both sides of a 256 KiB boundary; the largest is 1048579
    // bytes, four whole blocks and a rest of 3.
    for (qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(68), block - 1, block, block + 1, 4 * block + 3})
        QTest::addRow("%lld bytes", qlonglong(size)) << size;
}

void ContentHasherTest::hashesAsSha256sumAndMd5sumDo()
{
    QFETCH(qsizetype, size);
    Folder f;
    // 68 bytes is the length of the EICAR test file, so that row uses it in place of made-up
    // content.
    const QByteArray content = size == 68 ? eicarTestFile() : contentOf(size);
    const QByteArray path = f.write("sample", content);
    const QByteArray sha256 = toolDigest(u"sha256sum"_s, QFile::decodeName(path));
    const QByteArray md5 = toolDigest(u"md5sum"_s, QFile::decodeName(path));
    if (sha256.isEmpty() || md5.isEmpty())
        QSKIP("sha256sum or md5sum did not run");
    // Recorded after the file is complete, so that device, inode and size all agree and the hasher
    // has no reason to refuse it.
    const SeenFile seen = seenAs(path);
    const QByteArray sha1 = toolDigest(u"sha1sum"_s, QFile::decodeName(path));
    QVERIFY(!sha1.isEmpty());
    const ContentHasher::Result result = hashPath(path, kAll, &seen);
    QCOMPARE(result.outcome, ContentHasher::Outcome::Hashed);
    QCOMPARE(result.size, quint64(size));
    QVERIFY(result.digests.hasSha256 && result.digests.hasMd5 && result.digests.hasSha1);
    QCOMPARE(hexOf(result.digests.sha256), sha256);
    QCOMPARE(hexOf(result.digests.md5), md5);
    QCOMPARE(hexOf(result.digests.sha1), sha1);
}

void ContentHasherTest::hashesOnlyWhatIsAsked()
{
    Folder f;
    const QByteArray path = f.write("sample", "abc");
    const ContentHasher::Result md5Only = hashPath(path, HashNeeds{false, true});
    QVERIFY(md5Only.hashed());
    QVERIFY(!md5Only.digests.hasSha256);
    // This and the SHA-256 below are the well-known digests of "abc", so the test needs no outside
    // tool.
    QCOMPARE(hexOf(md5Only.digests.md5), "900150983cd24fb0d6963f7d28e17f72");
    // The entry of an open folder, as the walk's threads give it.
    const int folder =
        ::open(QFile::encodeName(f.dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The bare name is looked up in the open folder and not in the working directory, where no
    // such file is expected.
    const ContentHasher::Result byFolder =
        ContentHasher::hash(folder, "sample", HashNeeds{true, false});
    ::close(folder);
    QVERIFY(byFolder.hashed());
    QVERIFY(!byFolder.digests.hasMd5);
    QCOMPARE(hexOf(byFolder.digests.sha256),
             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

void ContentHasherTest::neverOpensWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind :
         {"fifo", "socket", "device", "link to a file", "link to a fifo", "folder"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void ContentHasherTest::neverOpensWhatIsNotAFile()
{
    QFETCH(QString, kind);
    Folder f;
    const QByteArray entry = f.path("entry");
    // For the two links this becomes the target, because an open that followed the link would show
    // up there.
    QByteArray watched = entry; // what must never be opened
    if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(entry.constData(), 0644), 0);
    } else if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and at most one byte less than its room is copied, so the path
        // stays terminated. Closing the socket afterwards leaves its entry in the folder.
        std::strncpy(address.sun_path, entry.constData(), sizeof address.sun_path - 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (kind == u"device"_s) {
        // The null device's numbers: harmless, should it be opened after all.
        if (::mknod(entry.constData(), S_IFCHR | 0644, makedev(1, 3)) != 0)
            QSKIP("only root may make a device node");
    } else if (kind == u"link to a file"_s) {
        watched = f.write("target", "content");
        QCOMPARE(::symlink(watched.constData(), entry.constData()), 0);
    } else if (kind == u"link to a fifo"_s) {
        watched = f.path("target");
        QCOMPARE(::mkfifo(watched.constData(), 0644), 0);
        QCOMPARE(::symlink(watched.constData(), entry.constData()), 0);
    } else {
        QVERIFY(QDir(f.dir.path()).mkdir(u"entry"_s));
    }
    // Set up after the entry and its target exist, so that the opens made in writing them are not
    // counted.
    const OpenWatch opens(watched);
    QVERIFY(opens.isWatching());
    // Seen as the entry stands: only its kind stops the hasher.
    const SeenFile seen = seenAs(entry);
    QCOMPARE(hashPath(entry, kBoth, &seen).outcome, ContentHasher::Outcome::NotRegularFile);
    // The same answer without a record shows that the kind is checked whether or not the caller
    // says what it saw.
    QCOMPARE(hashPath(entry).outcome, ContentHasher::Outcome::NotRegularFile);
    // The outcome alone could also be reached by opening the entry and looking then; the watch
    // shows that the kind was settled before any real open.
    QVERIFY(!opens.sawAnOpen());
}

void ContentHasherTest::givesNothingForAFileThatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<ContentHasher::Outcome>("outcome");
    using O = ContentHasher::Outcome;
    // The outcomes tell apart a name that is gone, a name that now leads to another file or
    // another kind of entry, and the same file with another size.
    QTest::newRow("deleted") << u"deleted"_s << O::Vanished;
    QTest::newRow("its folder deleted") << u"folder deleted"_s << O::Vanished;
    QTest::newRow("replaced by another file") << u"replaced"_s << O::NotTheFileSeen;
    QTest::newRow("replaced by a fifo") << u"fifo"_s << O::NotRegularFile;
    QTest::newRow("grown") << u"grown"_s << O::Changed;
    QTest::newRow("cut short") << u"truncated"_s << O::Changed;
    QTest::newRow("no read right") << u"unreadable"_s << O::Unreadable;
}

void ContentHasherTest::givesNothingForAFileThatChanged()
{
    QFETCH(QString, change);
    Folder f;
    QVERIFY(QDir(f.dir.path()).mkdir(u"sub"_s));
    const QByteArray path = f.write("sub/sample", eicarTestFile());
    // Taken before the change, as the walk's record would be; taken later, it would describe the
    // new state and hide the change.
    const SeenFile seen = seenAs(path);
    if (change == u"deleted"_s) {
        QCOMPARE(::unlink(path.constData()), 0);
    } else if (change == u"folder deleted"_s) {
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::rmdir(f.path("sub").constData()), 0);
    } else if (change == u"replaced"_s) {
        // Both files exist until the rename, so their inodes differ, while bytes and size are the
        // same. Only the inode can give the replacement away.
        const QByteArray other = f.write("other", eicarTestFile());
        QCOMPARE(::rename(other.constData(), path.constData()), 0);
    } else if (change == u"fifo"_s) {
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    } else if (change == u"grown"_s) {
        // The file keeps its inode and goes from 68 to 69 bytes, so it is told as changed and not
        // as another file.
        f.write("sub/sample", eicarTestFile() + "!");
    } else if (change == u"truncated"_s) {
        QCOMPARE(::truncate(path.constData(), 10), 0);
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        // Device, inode and size still agree with the record; only opening the file for reading
        // fails.
        QCOMPARE(::chmod(path.constData(), 0), 0);
    }
    const ContentHasher::Result result = hashPath(path, kBoth, &seen);
    QTEST(result.outcome, "outcome");
    // Holds for all rows: whatever the reason, no digest is marked as present.
    QVERIFY(!result.digests.hasSha256 && !result.digests.hasMd5);
}

// Changing a file's mode moves its change time, not its bytes: a file whose
// mode keeps changing while it is read is hashed all the same (reading it
// twice to be sure the bytes stayed), never given up as changed.
void ContentHasherTest::aModeChangeAloneIsNoChange()
{
    Folder f;
    // Large enough that every read spans many mode changes.
    const QByteArray path = f.write("sample", contentOf(8 << 20));
    // sha256sum runs before the mode changes begin, so the expected hash comes from a file at
    // rest.
    const QByteArray sha256 = toolDigest(u"sha256sum"_s, QFile::decodeName(path));
    QVERIFY(!sha256.isEmpty());
    const SeenFile seen = seenAs(path);
    // Declared before the RepeatedChange, so it is destroyed after that object has waited for its
    // thread, which still uses it.
    bool readable = false;
    const RepeatedChange modes([&] {
        // Both modes let the owner read, so opening never fails for lack of rights, and switching
        // between them makes each call a real change.
        readable = !readable;
        ::chmod(path.constData(), readable ? 0644 : 0640);
    });
    const ContentHasher::Result result = hashPath(path, kBoth, &seen);
    QCOMPARE(result.outcome, ContentHasher::Outcome::Hashed);
    QCOMPARE(hexOf(result.digests.sha256), sha256);
}

// A file that is written all the time is read a few times, with pauses, and
// then given up as changed.
void ContentHasherTest::aFileThatKeepsGrowingIsNotHashed()
{
    Folder f;
    const QByteArray path = f.write("log", eicarTestFile());
    const SeenFile seen = seenAs(path);
    QFile log(QFile::decodeName(path));
    // Unbuffered, so that each byte reaches the file at once instead of gathering in memory. The
    // file object is declared before the thread that writes through it and so outlives it.
    QVERIFY(log.open(QIODevice::Append | QIODevice::Unbuffered));
    // The first write happens in the constructor, so the file has at least 69 bytes before the
    // hasher looks, against the 68 recorded.
    const RepeatedChange growth([&log] { log.write("x", 1); });
    const ContentHasher::Result result = hashPath(path, kBoth, &seen);
    QCOMPARE(result.outcome, ContentHasher::Outcome::Changed);
    QVERIFY(!result.digests.hasSha256);
}

void ContentHasherTest::holes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("dataAt");
    QTest::addColumn<qsizetype>("data");
    QTest::addColumn<bool>("mostlyHoles");
    // The rows lie well to either side of an eighth: 1 of 4 MiB is a quarter and counts as data,
    // 256 KiB of 4 MiB is a sixteenth and counts as mostly holes. The half MiB file is one hole
    // and yet expected to be hashed, since it is small.
    constexpr qint64 kMiB = 1 << 20;
    QTest::newRow("a quarter data, then a hole")
        << 4 * kMiB << qint64(0) << qsizetype(kMiB) << false;
    QTest::newRow("a sixteenth data, in the middle")
        << 4 * kMiB << 2 * kMiB << qsizetype(kMiB / 4) << true;
    QTest::newRow("all holes") << 64 * kMiB << qint64(0) << qsizetype(0) << true;
    QTest::newRow("all holes, but small") << kMiB / 2 << qint64(0) << qsizetype(0) << false;
    QTest::newRow("data at the very end") << 8 * kMiB << 8 * kMiB - 4096 << qsizetype(4096) << true;
}

// A file that is mostly holes is not read when the caller says so; one with
// fewer holes, or read without that rule, hashes as sha256sum hashes it.
void ContentHasherTest::holes()
{
    QFETCH(qint64, size);
    QFETCH(qint64, dataAt);
    QFETCH(qsizetype, data);
    QFETCH(bool, mostlyHoles);
    Folder f;
    const QByteArray path = writeSparse(f.path("sparse"), size, dataAt, data);
    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    // st_blocks counts units of 512 bytes, so this asks whether an eighth of the size or more is
    // stored. 256 KiB of data is 512 units, and 512 * 512 * 8 is 2 MiB, below 4 MiB, so the test
    // goes on; a file system that stored all 4 MiB would give 32 MiB and skip it.
    if (mostlyHoles && quint64(status.st_blocks) * 512 * 8 >= quint64(size))
        QSKIP("this file system does not keep holes");
    const SeenFile seen = seenAs(path);
    const QByteArray sha256 = toolDigest(u"sha256sum"_s, QFile::decodeName(path));
    QVERIFY(!sha256.isEmpty());

    const ContentHasher::Result ruled = ContentHasher::hash(
        AT_FDCWD, path.constData(), kBoth, &seen, nullptr, HashRules{.passOverMostlyHoles = true});
    // The same file without the rule must be read in full, with the holes hashed as the zero bytes
    // that any reader gets from them.
    const ContentHasher::Result whole = hashPath(path, kBoth, &seen);
    QCOMPARE(whole.outcome, ContentHasher::Outcome::Hashed);
    QCOMPARE(hexOf(whole.digests.sha256), sha256);
    if (mostlyHoles) {
        QCOMPARE(ruled.outcome, ContentHasher::Outcome::MostlyHoles);
        QVERIFY(!ruled.digests.hasSha256);
    } else {
        QCOMPARE(ruled.outcome, ContentHasher::Outcome::Hashed);
        QCOMPARE(hexOf(ruled.digests.sha256), sha256);
    }
}

void ContentHasherTest::severalThreadsAtOnce()
{
    Folder f;
    constexpr int kThreads = 4;
    QList<QByteArray> paths, expected;
    for (int i = 0; i < kThreads; ++i) {
        // The sizes run from 300000 to 312297 bytes, all different and all above 256 KiB, so a
        // mix-up between threads would show in the hashes.
        const QByteArray content = contentOf(300000 + i * 4099);
        paths.append(f.write(QByteArray("file" + QByteArray::number(i)).constData(), content));
        // Hashed one after the other before any thread starts; the threads must then get the same
        // results side by side.
        expected.append(QByteArray(hexOf(hashPath(paths.last()).digests.sha256)));
    }
    // Given its full length up front, so that each thread writes only its own element and the list
    // does not grow while they run.
    QList<QByteArray> got(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            bool same = true;
            for (int round = 0; round < 20 && same; ++round)
                same = hexOf(hashPath(paths.at(i)).digests.sha256) == expected.at(i);
            // One wrong hash in up to 20 rounds leaves the element empty, which the comparison at
            // the end reports.
            got[i] = same ? expected.at(i) : QByteArray();
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(QDeadlineTimer(deadlineMs())));
    QCOMPARE(got, expected);
}

void ContentHasherTest::stopsWhenAsked()
{
    Folder f;
    const QByteArray path = f.write("sample", eicarTestFile());
    // Set before the call, so the outcome does not depend on how quickly another thread could
    // raise it.
    const std::atomic<bool> stop{true};
    const ContentHasher::Result result =
        ContentHasher::hash(AT_FDCWD, path.constData(), kBoth, nullptr, &stop);
    QCOMPARE(result.outcome, ContentHasher::Outcome::Stopped);
    QVERIFY(!result.digests.hasSha256);
}

void ContentHasherTest::theCheckReadsOnlyFilesOfAListedSize()
{
    Folder f;
    QVERIFY(QDir(f.dir.path()).mkdir(u"signatures"_s));
    // The only signature is for 68 bytes, which makes 68 the only size worth reading.
    f.write(
        "signatures/eicar.hsb",
        "275a021bbfb6489e54d471899f7db9d1663fc695ec2fe2a2c4538aabf651fd0f:68:EICAR-Test-File\n");
    const SignatureLoad load = SignatureFolder::load(f.dir.filePath(u"signatures"_s));
    const ContentCheck check(*load.index);

    const QByteArray sample = f.write("holiday-photo.jpg", eicarTestFile());
    QByteArray other = eicarTestFile();
    // One changed byte keeps the size at 68 but alters the hash. The file names are misleading on
    // purpose: the match is called holiday-photo.jpg and the other one eicar.com.
    other[0] = 'Y';
    const QByteArray sameSize = f.write("eicar.com", other);
    const QByteArray otherSize = f.write("notes.txt", "nothing to see");

    const ContentCheck::Result found = check.check(AT_FDCWD, sample.constData(), seenAs(sample));
    QVERIFY(found.matchId != 0);
    // The id is turned back into a signature together with the size of the file, here 68.
    const ContentSignature match = load.index->signature(found.matchId, 68);
    QCOMPARE(match.name, u"EICAR-Test-File"_s);
    QCOMPARE(match.listFile, u"eicar.hsb"_s);
    QCOMPARE(match.size, 68u);

    const ContentCheck::Result clean =
        check.check(AT_FDCWD, sameSize.constData(), seenAs(sameSize));
    QCOMPARE(clean.outcome, ContentHasher::Outcome::Hashed);
    // An id of 0 means that the file was hashed and nothing matched.
    QCOMPARE(clean.matchId, 0u);

    // No signature is for its size: it is not even opened.
    const OpenWatch opens(otherSize);
    QVERIFY(!check.wantsSize(seenAs(otherSize).size));
    const ContentCheck::Result unread =
        check.check(AT_FDCWD, otherSize.constData(), seenAs(otherSize));
    // No outcome at all, unlike Hashed with id 0 above: the 14 bytes of this file were not looked
    // into.
    QCOMPARE(unread.outcome, std::nullopt);
    QVERIFY(!opens.sawAnOpen());
}

QTEST_GUILESS_MAIN(ContentHasherTest)
#include "tst_content_hasher.moc"
