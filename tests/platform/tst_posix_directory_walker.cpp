#include "platform/linux/posix_directory_walker.h"
#include "platform/walk_memory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

struct Seen {
    QByteArray path;
    WalkEntry::Kind kind;
};

class Recorder : public WalkVisitor {
public:
    void visit(const WalkEntry &entry) override { seen.append({entry.fullPath(), entry.kind}); }
    void folderUnreadable(QByteArrayView folderPath, int error) override
    {
        unreadable.append(folderPath.toByteArray() + ' ' + QByteArray::number(error));
    }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> result;
        for (const Seen &s : seen)
            result.append(s.path);
        return result;
    }
    WalkEntry::Kind kindOf(const QByteArray &path) const
    {
        for (const Seen &s : seen) {
            if (s.path == path)
                return s.kind;
        }
        return WalkEntry::Kind::Other;
    }
    QList<Seen> seen;
    QList<QByteArray> unreadable; // each folder told of, and its error
};

// Runs `walk` in a child process that gave up the rights by which root reads
// every folder (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that a folder of
// mode 0 is closed to it as to any user; gives what `walk` gave.
QByteArray inChildWithoutReadRights(const std::function<QByteArray()> &walk)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        // A crash ends the child at once, never in the test library's handler,
        // which waits for threads the child does not have.
        for (const int signalNumber : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            signal(signalNumber, SIG_DFL);
        close(ends[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0)
            _exit(3);
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (syscall(SYS_capset, &header, data) != 0)
            _exit(3);
        const QByteArray result = walk();
        const bool written = write(ends[1], result.constData(), std::size_t(result.size())) ==
                             ssize_t(result.size());
        _exit(written ? 0 : 4);
    }
    close(ends[1]);
    QByteArray result;
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, got);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed: " + QByteArray::number(status, 16);
    return result;
}

// Removes a tree however deep, relative to descriptors, as rm -r does.
void removeTreeAt(int parentFd, const char *name)
{
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        DIR *dir = fdopendir(fd);
        QList<QByteArray> names;
        while (const dirent *item = readdir(dir)) {
            const QByteArray entry(item->d_name);
            if (entry != "." && entry != "..")
                names.append(entry);
        }
        for (const QByteArray &entry : names) {
            if (unlinkat(dirfd(dir), entry.constData(), 0) != 0)
                removeTreeAt(dirfd(dir), entry.constData());
        }
        closedir(dir);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

// Makes a chain of folders `depth` deep below `root`; at every tenth level a
// side folder with a file, made first so that it is not always listed first.
QByteArray makeDeepChain(const QByteArray &root, int depth, const QByteArray &component)
{
    int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray relative;
    for (int level = 0; level < depth && fd >= 0; ++level) {
        if (level % 10 == 5) {
            mkdirat(fd, "side", 0755);
            const int sideFd = openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(openat(sideFd, "side.exe", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            close(sideFd);
        }
        mkdirat(fd, component.constData(), 0755);
        const int next = openat(fd, component.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        relative += '/' + component;
    }
    close(openat(fd, "deep.exe", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    close(fd);
    return relative + "/deep.exe";
}

} // namespace

class PosixDirectoryWalkerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oddEntriesAreListedNeverOpenedOrFollowed();
    void treeDeeperThanPathMax_data();
    void treeDeeperThanPathMax();
    void foldersRemovedDuringTheWalkAreSkipped_data();
    void foldersRemovedDuringTheWalkAreSkipped();
    void listingThreadsKeepTheOneThreadOrder_data();
    void listingThreadsKeepTheOneThreadOrder();
    void stopIsCheckedBeforeEveryEntry();
    void hiddenFoldersCanBeLeftOut();
    void otherFileSystemsAreNotEntered();
    void missingStartGivesNothing();
    void unreadableFolderIsToldAndTheWalkGoesOn_data();
    void unreadableFolderIsToldAndTheWalkGoesOn();
    void aFileStartIsVisitedAlone();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_root;
};

void PosixDirectoryWalkerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
}

void PosixDirectoryWalkerTest::cleanup()
{
    // QTemporaryDir removes by decoded names, which miss names that are not
    // UTF-8 and paths beyond PATH_MAX; take the tree apart by descriptors.
    removeTreeAt(AT_FDCWD, m_root.constData());
    m_dir.reset();
}

void PosixDirectoryWalkerTest::oddEntriesAreListedNeverOpenedOrFollowed()
{
    const QByteArray newline = m_root + "/two\nlines.exe";
    const QByteArray invalid = m_root + "/bad\xff\xfe.exe";
    const QByteArray longName = m_root + '/' + QByteArray(251, 'n') + ".exe";
    for (const QByteArray &path : {newline, invalid, longName})
        close(open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    QVERIFY(mkfifo(QByteArray(m_root + "/pipe.exe").constData(), 0644) == 0);
    QVERIFY(mkdir(QByteArray(m_root + "/loop").constData(), 0755) == 0);
    QVERIFY(symlink("..", QByteArray(m_root + "/loop/up").constData()) == 0);
    QVERIFY(symlink("b", QByteArray(m_root + "/a").constData()) == 0);
    QVERIFY(symlink("a", QByteArray(m_root + "/b").constData()) == 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = m_root + "/sock.exe";
    QVERIFY(std::size_t(socketPath.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    QVERIFY(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);

    Recorder recorder;
    PosixDirectoryWalker().walk(m_root, recorder);
    close(sock);

    QList<QByteArray> paths = recorder.paths();
    std::sort(paths.begin(), paths.end());
    QList<QByteArray> expected{newline,          invalid,
                               longName,         m_root + "/pipe.exe",
                               m_root + "/loop", m_root + "/loop/up",
                               m_root + "/a",    m_root + "/b",
                               socketPath};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(paths, expected);
    QCOMPARE(recorder.kindOf(m_root + "/pipe.exe"), WalkEntry::Kind::Other);
    QCOMPARE(recorder.kindOf(socketPath), WalkEntry::Kind::Other);
    QCOMPARE(recorder.kindOf(m_root + "/loop/up"), WalkEntry::Kind::SymbolicLink);
    QCOMPARE(recorder.kindOf(longName), WalkEntry::Kind::RegularFile);
    // The raw name gives the file back, though it is not valid UTF-8.
    QVERIFY(QFile::exists(QFile::decodeName(invalid)) || access(invalid.constData(), F_OK) == 0);
}

void PosixDirectoryWalkerTest::treeDeeperThanPathMax_data()
{
    QTest::addColumn<int>("openFolderLimit");
    QTest::addColumn<int>("listingThreads");
    QTest::newRow("default") << 64 << PosixDirectoryWalker::defaultListingThreads();
    QTest::newRow("two open folders") << 2 << 3;
    QTest::newRow("one thread") << 64 << 0;
    QTest::newRow("one thread, two open folders") << 2 << 0;
}

void PosixDirectoryWalkerTest::treeDeeperThanPathMax()
{
    QFETCH(int, openFolderLimit);
    QFETCH(int, listingThreads);
    const QByteArray component(40, 'd');
    const int depth = PATH_MAX / 40 + 20;
    const QByteArray deepFile = m_root + makeDeepChain(m_root, depth, component);
    QVERIFY(deepFile.size() > PATH_MAX);

    Recorder recorder;
    PosixDirectoryWalker(openFolderLimit, listingThreads).walk(m_root, recorder);
    const QList<QByteArray> paths = recorder.paths();
    QVERIFY(paths.contains(deepFile));
    int sideFiles = 0;
    for (const QByteArray &path : paths)
        sideFiles += path.endsWith("/side/side.exe") ? 1 : 0;
    QCOMPARE(sideFiles, (depth + 4) / 10);

    const int rootFd = open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeTreeAt(rootFd, component.constData());
    close(rootFd);
}

void PosixDirectoryWalkerTest::foldersRemovedDuringTheWalkAreSkipped_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::newRow("one thread") << 0;
    QTest::newRow("listing threads") << 2;
}

void PosixDirectoryWalkerTest::foldersRemovedDuringTheWalkAreSkipped()
{
    QFETCH(int, listingThreads);
    for (const char *folder : {"/a", "/a/inner", "/b", "/c"})
        QVERIFY(mkdir(QByteArray(m_root + folder).constData(), 0755) == 0);
    for (const char *file : {"/a/inner/x.exe", "/b/y.exe", "/c/z.exe"})
        close(open(QByteArray(m_root + file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));

    // Whatever is listed first, every folder goes before any is entered.
    class Remover final : public Recorder {
    public:
        explicit Remover(QString root) : m_root(std::move(root)) {}
        void visit(const WalkEntry &entry) override
        {
            Recorder::visit(entry);
            if (!m_done) {
                m_done = true;
                for (const QString &folder : {u"/a"_s, u"/b"_s, u"/c"_s})
                    QDir(m_root + folder).removeRecursively();
            }
        }

    private:
        QString m_root;
        bool m_done = false;
    } remover(m_dir->path());
    PosixDirectoryWalker(64, listingThreads).walk(m_root, remover);
    QCOMPARE(remover.seen.size() >= 3, true);
    for (qsizetype i = 0; i < 3; ++i)
        QCOMPARE(remover.seen.at(i).path.lastIndexOf('/'), m_root.size());
    // Listing threads may have read a folder before it went; what they read
    // still comes in order, below the folder it was in. Alone, the walk reads
    // a folder only when it enters it, so nothing inside the removed folders
    // can be reported.
    QList<QByteArray> possible{m_root + "/a/inner", m_root + "/a/inner/x.exe", m_root + "/b/y.exe",
                               m_root + "/c/z.exe"};
    if (listingThreads == 0)
        possible.clear();
    for (const Seen &seen : remover.seen.mid(3))
        QVERIFY2(possible.contains(seen.path), seen.path.constData());
}

// A tree of a few hundred folders in random shapes, its files named at random.
static void makeRandomTree(const QByteArray &root, quint32 treeNumber)
{
    QRandomGenerator random(treeNumber);
    QList<QByteArray> folders{root};
    for (int i = 0; i < 300; ++i) {
        const QByteArray parent = folders.at(random.bounded(folders.size()));
        const QByteArray folder = parent + "/d" + QByteArray::number(random.bounded(1000));
        if (mkdir(folder.constData(), 0755) == 0)
            folders.append(folder);
    }
    for (int i = 0; i < 3000; ++i) {
        const QByteArray folder = folders.at(random.bounded(folders.size()));
        const QByteArray file = folder + "/f" + QByteArray::number(random.bounded(100000)) + ".exe";
        close(open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
}

void PosixDirectoryWalkerTest::listingThreadsKeepTheOneThreadOrder_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::addColumn<int>("openFolderLimit");
    QTest::newRow("one listing thread") << 1 << 64;
    QTest::newRow("two") << 2 << 64;
    QTest::newRow("five, two open folders each") << 5 << 2;
}

void PosixDirectoryWalkerTest::listingThreadsKeepTheOneThreadOrder()
{
    QFETCH(int, listingThreads);
    QFETCH(int, openFolderLimit);
    makeRandomTree(m_root, 20081208);
    // Records the stop checks too: they must fall where the one-thread walk makes them.
    class StopAfter final : public WalkVisitor {
    public:
        explicit StopAfter(qsizetype limit) : m_limit(limit) {}
        bool stopRequested() const override
        {
            trace.append("?");
            return seen >= m_limit;
        }
        void visit(const WalkEntry &entry) override
        {
            trace.append(entry.fullPath() + char('0' + int(entry.kind)));
            ++seen;
        }
        mutable QList<QByteArray> trace;
        qsizetype seen = 0;

    private:
        qsizetype m_limit;
    };
    StopAfter reference(std::numeric_limits<qsizetype>::max());
    PosixDirectoryWalker(64, 0).walk(m_root, reference);
    QVERIFY(reference.seen > 3000);
    for (const qsizetype limit : {qsizetype(0), qsizetype(1), qsizetype(777), reference.seen}) {
        for (int run = 0; run < 10; ++run) {
            StopAfter visitor(limit);
            PosixDirectoryWalker(openFolderLimit, listingThreads).walk(m_root, visitor);
            StopAfter alone(limit);
            PosixDirectoryWalker(openFolderLimit, 0).walk(m_root, alone);
            QCOMPARE(visitor.seen, std::min(limit, reference.seen));
            QCOMPARE(visitor.trace, alone.trace);
        }
    }
}

void PosixDirectoryWalkerTest::stopIsCheckedBeforeEveryEntry()
{
    for (int i = 0; i < 10; ++i)
        close(open(QByteArray(m_root + '/' + QByteArray::number(i)).constData(),
                   O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    class StopAfterThree final : public Recorder {
    public:
        bool stopRequested() const override { return seen.size() >= 3; }
    } recorder;
    PosixDirectoryWalker().walk(m_root, recorder);
    QCOMPARE(recorder.seen.size(), 3);
}

void PosixDirectoryWalkerTest::hiddenFoldersCanBeLeftOut()
{
    QVERIFY(mkdir(QByteArray(m_root + "/.hidden").constData(), 0755) == 0);
    close(open(QByteArray(m_root + "/.hidden/in.txt").constData(), O_CREAT | O_WRONLY | O_CLOEXEC,
               0644));
    Recorder all;
    PosixDirectoryWalker().walk(m_root, all);
    QCOMPARE(all.seen.size(), 2);
    Recorder visible;
    PosixDirectoryWalker().walk(m_root, visible, WalkOptions{false});
    QCOMPARE(visible.paths(), QList<QByteArray>{m_root + "/.hidden"});
}

void PosixDirectoryWalkerTest::otherFileSystemsAreNotEntered()
{
    // /dev holds mount points of other file systems (pts, shm) on most machines.
    struct stat devStatus {};
    QVERIFY(stat("/dev", &devStatus) == 0);
    QList<QByteArray> mountPoints;
    for (const char *candidate : {"/dev/pts", "/dev/shm", "/dev/mqueue"}) {
        struct stat status {};
        if (stat(candidate, &status) == 0 && status.st_dev != devStatus.st_dev)
            mountPoints.append(candidate);
    }
    if (mountPoints.isEmpty())
        QSKIP("no other file system is mounted below /dev here");
    Recorder recorder;
    PosixDirectoryWalker().walk("/dev", recorder);
    for (const QByteArray &mountPoint : mountPoints) {
        QVERIFY(recorder.paths().contains(mountPoint));
        for (const QByteArray &path : recorder.paths())
            QVERIFY2(!path.startsWith(QByteArray(mountPoint + '/')), path.constData());
    }
    QCOMPARE(recorder.kindOf("/dev/null"), WalkEntry::Kind::Other);
}

void PosixDirectoryWalkerTest::missingStartGivesNothing()
{
    Recorder recorder;
    PosixDirectoryWalker().walk(m_root + "/missing", recorder);
    PosixDirectoryWalker().walk({}, recorder);
    QVERIFY(recorder.seen.isEmpty());
}

void PosixDirectoryWalkerTest::unreadableFolderIsToldAndTheWalkGoesOn_data()
{
    QTest::addColumn<int>("listingThreads");
    QTest::addColumn<bool>("throughMemory"); // the second walk through a memory
    QTest::newRow("one thread") << 0 << false;
    QTest::newRow("listing threads") << 4 << false;
    QTest::newRow("a memory's first walk") << 4 << true;
    QTest::newRow("a memory's later walk") << 0 << true;
}

// A folder the walk may not open gives nothing, the visitor is told which it
// was and why, and the walk goes on. Root opens every folder: the walk runs
// in a child that gave up that right.
void PosixDirectoryWalkerTest::unreadableFolderIsToldAndTheWalkGoesOn()
{
    QFETCH(int, listingThreads);
    QFETCH(bool, throughMemory);
    for (const char *folder : {"/closed", "/open"})
        QVERIFY(mkdir(QByteArray(m_root + folder).constData(), 0755) == 0);
    for (const char *file : {"/closed/x.exe", "/open/y.exe"})
        close(open(QByteArray(m_root + file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    QVERIFY(chmod(QByteArray(m_root + "/closed").constData(), 0) == 0);
    const auto reopen =
        qScopeGuard([&] { chmod(QByteArray(m_root + "/closed").constData(), 0755); });

    const QByteArray told = inChildWithoutReadRights([&]() -> QByteArray {
        PosixDirectoryWalker walker(64, listingThreads);
        WalkMemory memory([](QByteArrayView) { return true; });
        Recorder recorder;
        WalkOptions options;
        options.memory = throughMemory ? &memory : nullptr;
        walker.walk(m_root, recorder, options);
        if (throughMemory && listingThreads == 0) {
            recorder = Recorder();
            walker.walk(m_root, recorder, options);
        }
        QList<QByteArray> paths = recorder.paths();
        std::sort(paths.begin(), paths.end());
        return paths.join('\n') + "\n--\n" + recorder.unreadable.join('\n');
    });
    QCOMPARE(told, m_root + "/closed\n" + m_root + "/open\n" + m_root + "/open/y.exe\n--\n" +
                       m_root + "/closed/ " + QByteArray::number(EACCES));
}

// A start that is a file is visited alone, as an entry of its folder.
void PosixDirectoryWalkerTest::aFileStartIsVisitedAlone()
{
    QVERIFY(mkdir(QByteArray(m_root + "/in").constData(), 0755) == 0);
    for (const char *file : {"/in/a.exe", "/in/b.exe"})
        close(open(QByteArray(m_root + file).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    for (const int threads : {0, 4}) {
        Recorder recorder;
        PosixDirectoryWalker(64, threads).walk(m_root + "/in/a.exe", recorder);
        QCOMPARE(recorder.paths(), QList<QByteArray>{m_root + "/in/a.exe"});
        QCOMPARE(recorder.kindOf(m_root + "/in/a.exe"), WalkEntry::Kind::RegularFile);
        QVERIFY(recorder.unreadable.isEmpty());
    }
}

QTEST_GUILESS_MAIN(PosixDirectoryWalkerTest)
#include "tst_posix_directory_walker.moc"
