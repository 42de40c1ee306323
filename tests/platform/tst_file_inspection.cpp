// A walk's inspector on real trees: which files it is given to read, on which
// threads, what comes with each entry, and what a memory of the walks spares
// it while the files stay as they were.
#include "platform/linux/posix_directory_walker.h"
#include "platform/walk_memory.h"
#include "support/event_deadline.h"
#include "support/private_mounts.h"
#include "support/tree_builder.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

// Reads the files it wants and finds in each its first byte, plus one (so
// that no finding is 0); counts its readings by path and those made on the
// thread that visits.
class RecordingInspector final : public FileInspector {
public:
    RecordingInspector(QSet<quint64> wantedSizes, quint64 key)
        : m_sizes(std::move(wantedSizes)), m_key(key), m_visitorThread(std::this_thread::get_id())
    {
    }

    quint64 key() const override { return m_key; }
    bool wantsSize(quint64 size) const override { return m_sizes.contains(size); }
    std::optional<quint32> inspect(int folderFd, QByteArrayView folderPath, const char *name,
                                   quint64, const FileStatus &) const override
    {
        const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        unsigned char first = 0;
        const bool read = ::read(fd, &first, 1) >= 0;
        close(fd);
        const std::lock_guard lock(m_mutex);
        ++m_reads[folderPath.toByteArray() + name];
        if (std::this_thread::get_id() == m_visitorThread)
            ++m_readsOnVisitorThread;
        return read ? std::optional<quint32>(quint32(first) + 1) : std::nullopt;
    }

    QHash<QByteArray, int> takeReads()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_reads, {});
    }
    int readsOnVisitorThread() const { return m_readsOnVisitorThread; }

private:
    QSet<quint64> m_sizes;
    quint64 m_key;
    std::thread::id m_visitorThread;
    mutable std::mutex m_mutex;
    mutable QHash<QByteArray, int> m_reads;
    mutable int m_readsOnVisitorThread = 0;
};

// Finds in each file its first byte, plus one; a read of a large file waits
// until another read is under way beside it (or was once), so that reads
// made one after the other meet nobody and a walk that reads side by side
// does.
class MeetingInspector final : public FileInspector {
public:
    static constexpr quint64 kLargeSize = 300'000;

    quint64 key() const override { return 1; }
    bool wantsSize(quint64 size) const override { return size == kLargeSize || size == 3; }
    std::optional<quint32> inspect(int folderFd, QByteArrayView, const char *name, quint64,
                                   const FileStatus &status) const override
    {
        if (status.size == kLargeSize) {
            std::unique_lock lock(m_mutex);
            ++m_inside;
            m_met = m_met || m_inside > 1;
            m_someoneCame.notify_all();
            // One wait in vain is enough to tell: the reads after it do not wait.
            if (!m_someoneCame.wait_for(lock, std::chrono::milliseconds(test::deadlineMs()),
                                        [&] { return m_met || m_gaveUp; }))
                m_gaveUp = true;
            --m_inside;
        }
        const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        unsigned char first = 0;
        const bool read = ::read(fd, &first, 1) == 1;
        close(fd);
        return read ? std::optional<quint32>(quint32(first) + 1) : std::nullopt;
    }
    bool met() const
    {
        const std::lock_guard lock(m_mutex);
        return m_met;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_someoneCame;
    mutable int m_inside = 0;
    mutable bool m_met = false;
    mutable bool m_gaveUp = false;
};

// Every entry's path in the order visited, and the findings that came with them.
class OrderVisitor final : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override
    {
        paths.append(entry.fullPath());
        if (entry.look)
            findings.insert(entry.fullPath(), entry.look->finding);
    }
    QByteArrayList paths;
    QHash<QByteArray, quint32> findings;
};

// The findings that came with the entries, by full path.
class LookVisitor final : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override
    {
        if (entry.look)
            findings.insert(entry.fullPath(), entry.look->finding);
    }
    QHash<QByteArray, quint32> findings;
};

// A walker whose change watch is never set: every folder lies, it says, on a
// file system another machine may change, and is looked at by its times.
PosixDirectoryWalker walkerWithoutWatches()
{
    return PosixDirectoryWalker(64, 2, [](int) { return std::optional<qint64>(); });
}

void writeInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), ssize_t(bytes.size()));
    ::close(fd);
}

} // namespace

class FileInspectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A mount or unmount anywhere in the namespace (another test's FUSE
    // server or loop disk) rightly makes a walk's memory distrust its
    // watches and read everything again; in a mount namespace of its own
    // only this test moves it. Without the right to make one, it runs in the
    // machine's.
    void initTestCase() { brindle::test::PrivateMounts::enter(); }
    void init();
    void everyRegularFileOfAWantedSizeIsReadOnce_data();
    void everyRegularFileOfAWantedSizeIsReadOnce();
    void aMemoryReadsAgainOnlyWhatChanged_data();
    void aMemoryReadsAgainOnlyWhatChanged();
    void aFileChangedMomentsBeforeItWasReadIsReadAgain();
    void largeFilesOfAFolderAreReadSideBySideAndVisitedInListingOrder();

private:
    QHash<QByteArray, quint32> plainFindings(quint64 key) const;
    QByteArray path(const char *relative) const { return m_root + relative; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
    const QSet<quint64> m_wanted{0, 3};
};

void FileInspectionTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path()) + '/';
    test::TreeBuilder tree(m_dir->path());
    tree.file("a.bin", "abc");
    tree.file("sub/b.bin", "xyz");
    tree.file("sub/c.bin", "12345"); // a size nobody wants
    tree.file("sub/empty");
    tree.file("sub/deeper/d.bin", "def");
    tree.file(".hidden/e.bin", "ghi");
    tree.symlink("link", "a.bin");
    QCOMPARE(mkfifo(path("sub/fifo").constData(), 0644), 0);
}

QHash<QByteArray, quint32> FileInspectionTest::plainFindings(quint64 key) const
{
    RecordingInspector inspector(m_wanted, key);
    LookVisitor visitor;
    PosixDirectoryWalker(64, 0).walk(m_root, visitor, WalkOptions{true, nullptr, &inspector});
    return visitor.findings;
}

void FileInspectionTest::everyRegularFileOfAWantedSizeIsReadOnce_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::addColumn<bool>("throughMemory");
    QTest::newRow("one thread") << 0 << false;
    QTest::newRow("one thread, the first walk through a memory") << 0 << true;
    QTest::newRow("four listing threads") << 4 << false;
    QTest::newRow("four listing threads, the first walk through a memory") << 4 << true;
}

// A link, a pipe, a folder and a file of another size are never given to the
// inspector; each wanted file is, once, and its finding comes with its entry.
// With listing threads, none is read on the visitor's thread.
void FileInspectionTest::everyRegularFileOfAWantedSizeIsReadOnce()
{
    QFETCH(int, listingThreads);
    QFETCH(bool, throughMemory);
    WalkMemory memory([](QByteArrayView) { return false; });
    RecordingInspector inspector(m_wanted, 1);
    LookVisitor visitor;
    PosixDirectoryWalker(64, listingThreads)
        .walk(m_root, visitor, WalkOptions{true, throughMemory ? &memory : nullptr, &inspector});

    const QHash<QByteArray, quint32> expected{
        {path("a.bin"), 'a' + 1},         {path("sub/b.bin"), 'x' + 1},
        {path("sub/empty"), 1},           {path("sub/deeper/d.bin"), 'd' + 1},
        {path(".hidden/e.bin"), 'g' + 1},
    };
    QCOMPARE(visitor.findings, expected);
    const QHash<QByteArray, int> reads = inspector.takeReads();
    QCOMPARE(QSet<QByteArray>(reads.keyBegin(), reads.keyEnd()),
             QSet<QByteArray>(expected.keyBegin(), expected.keyEnd()));
    for (const int count : reads)
        QCOMPARE(count, 1);
    if (listingThreads > 0)
        QCOMPARE(inspector.readsOnVisitorThread(), 0);
}

void FileInspectionTest::aMemoryReadsAgainOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("watched");
    QTest::newRow("watched folders") << true;
    QTest::newRow("folders looked at by their times") << false;
}

// Walk after walk through one memory: a file is read again when its content
// or its size changed, also where its folder's listing stayed as it was, and
// every file again when the inspector's key changes; the files that stayed
// are not. Each walk finds what a walk without the memory finds.
void FileInspectionTest::aMemoryReadsAgainOnlyWhatChanged()
{
    QFETCH(bool, watched);
    const auto settle = std::chrono::milliseconds(30);
    const auto settleDown = [settle] { QThread::msleep(quint64(settle.count()) + 20); };
    WalkMemory memory([](QByteArrayView) { return false; });
    memory.setSettleTime(settle);
    PosixDirectoryWalker watchingWalker(64, 2);
    PosixDirectoryWalker timesWalker = walkerWithoutWatches();
    DirectoryWalker &walker =
        watched ? static_cast<DirectoryWalker &>(watchingWalker) : timesWalker;
    RecordingInspector inspector(m_wanted, 1);
    // One walk through the memory: the files it read, sorted; "?" when it
    // found otherwise than a walk without the memory.
    auto passWith = [&](RecordingInspector &used) {
        LookVisitor visitor;
        walker.walk(m_root, visitor, WalkOptions{true, &memory, &used});
        const QHash<QByteArray, quint32> plain = plainFindings(used.key());
        if (visitor.findings != plain) {
            qWarning() << "through the memory:" << visitor.findings << "without:" << plain;
            return QList<QByteArray>{"?"};
        }
        QList<QByteArray> read = used.takeReads().keys();
        std::sort(read.begin(), read.end());
        return read;
    };
    auto pass = [&] { return passWith(inspector); };

    settleDown();
    QCOMPARE(pass().size(), 5);
    // The second walk sets the watches and looks at every file's status; the
    // third trusts the watches. By their times the folders are read again.
    QCOMPARE(pass(), QList<QByteArray>{});
    QCOMPARE(pass(), QList<QByteArray>{});
    QCOMPARE(memory.foldersRead(), watched ? 0 : 4);

    writeInPlace(m_dir->filePath(u"sub/b.bin"_s), "XYZ"); // the listing stays as it was
    settleDown();
    QCOMPARE(pass(), QList<QByteArray>{path("sub/b.bin")});
    if (watched)
        QCOMPARE(memory.foldersRead(), 1);
    QCOMPARE(::truncate(path("sub/c.bin").constData(), 3), 0);
    test::TreeBuilder(m_dir->path()).file("sub/deeper/f.bin", "jkl");
    settleDown();
    QCOMPARE(pass(), (QList<QByteArray>{path("sub/c.bin"), path("sub/deeper/f.bin")}));
    QCOMPARE(pass(), QList<QByteArray>{});

    RecordingInspector another(m_wanted, 2);
    QCOMPARE(passWith(another).size(), 7);
    QCOMPARE(passWith(another), QList<QByteArray>{});
}

// File times are coarse: a write in the same clock tick as the reading can
// leave the file's status as it was read. A look taken while the file's times
// were recent is therefore never given back by its status: by the folder's
// times, the file is read at every walk until its times have settled.
void FileInspectionTest::aFileChangedMomentsBeforeItWasReadIsReadAgain()
{
    WalkMemory memory([](QByteArrayView) { return false; });
    PosixDirectoryWalker walker = walkerWithoutWatches();
    RecordingInspector inspector(m_wanted, 1);
    const QString file = m_dir->filePath(u"sub/b.bin"_s);
    // Each walk follows a rewrite of the file in place, but the last, which
    // follows nothing and still reads the file whose times are recent.
    for (const char *content : {"new", "two", "one", ""}) {
        if (*content)
            writeInPlace(file, content);
        LookVisitor visitor;
        walker.walk(m_root, visitor, WalkOptions{true, &memory, &inspector});
        QCOMPARE(inspector.takeReads().value(path("sub/b.bin")), 1);
        const char firstByte = *content ? *content : 'o';
        QCOMPARE(visitor.findings.value(path("sub/b.bin")), quint32(firstByte) + 1);
    }
}

QTEST_GUILESS_MAIN(FileInspectionTest)
#include "tst_file_inspection.moc"

// A Downloads folder: its large files are read side by side, not one after
// the other on the thread that listed it, and every entry, small files and
// subfolders among them, still comes in the order of a walk that reads
// nothing, with its finding.
void FileInspectionTest::largeFilesOfAFolderAreReadSideBySideAndVisitedInListingOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::TreeBuilder tree(dir.path());
    QHash<QByteArray, quint32> expected;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    for (int i = 0; i < 12; ++i) {
        const char first = char('A' + i);
        const QByteArray large = "large" + QByteArray::number(i) + ".bin";
        tree.file(large, QByteArray(qsizetype(MeetingInspector::kLargeSize), first));
        expected.insert(root + large, quint32(first) + 1);
        const QByteArray small = "small" + QByteArray::number(i) + ".txt";
        tree.file(small, QByteArray(3, char('a' + i)));
        expected.insert(root + small, quint32('a' + i) + 1);
        tree.file("sub" + QByteArray::number(i) + "/other.dat", "12345");
    }

    OrderVisitor listing;
    PosixDirectoryWalker(64, 0).walk(root, listing);
    MeetingInspector inspector;
    OrderVisitor visitor;
    PosixDirectoryWalker(64, 2).walk(root, visitor, WalkOptions{true, nullptr, &inspector});

    QVERIFY(inspector.met());
    QCOMPARE(visitor.paths, listing.paths);
    QCOMPARE(visitor.findings, expected);
}
