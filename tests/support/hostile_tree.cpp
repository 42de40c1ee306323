#include "support/hostile_tree.h"

#include "platform/process_table.h"
#include "results/instance_finder.h"
#include "results/protected_paths.h"
#include "scan/definition_index.h"
#include "scan/exclusion_filter.h"
#include "scan/location_runner.h"
#include "scan/location_scan.h"
#include "signatures/signature_folder.h"
#include "support/event_deadline.h"
#include "support/fake_process_table.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace brindle::test {

namespace {

QStringList namesOf(const LocationFindings &findings)
{
    QStringList names;
    for (const QList<FoundName> &pass : findings.passes) {
        for (const FoundName &name : pass) {
            if (!names.contains(name.name))
                names.append(name.name);
        }
    }
    for (const Detection &find : findings.files)
        names.append(find.found.name + QStringLiteral(" (by content)"));
    return names;
}

} // namespace

PrivateTmpfs::PrivateTmpfs()
{
    QByteArray pattern("/tmp/brindle-tmpfs-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return;
    m_mountPoint = pattern;
    // Private propagation first, so that the mount never shows outside.
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("brindle-test", m_mountPoint.constData(), "tmpfs", 0, "mode=0700") == 0)
        m_path = m_mountPoint;
}

PrivateTmpfs::~PrivateTmpfs()
{
    if (!m_path.isEmpty())
        ::umount2(m_path.constData(), MNT_DETACH);
    if (!m_mountPoint.isEmpty())
        ::rmdir(m_mountPoint.constData());
}

HostileTree::HostileTree(const QByteArray &base)
{
    QByteArray pattern = base + "/brindle-hostile-XXXXXX";
    if (::mkdtemp(pattern.data()))
        m_root = pattern;
}

HostileTree::~HostileTree()
{
    for (int fd : m_sockets)
        ::close(fd);
    if (!m_root.isEmpty())
        removeTree(m_root);
}

namespace {

// Empties the folder of everything but folders; gives the first subfolder,
// or an empty name when none is left.
QByteArray clearFiles(int folderFd)
{
    const int listingFd = ::dup(folderFd);
    DIR *listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing)
        return {};
    QList<QByteArray> files;
    QByteArray subfolder;
    while (const dirent *item = ::readdir(listing)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        if (::fstatat(folderFd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode))
            files.append(name);
        else if (subfolder.isEmpty())
            subfolder = name;
    }
    ::closedir(listing);
    for (const QByteArray &file : files)
        ::unlinkat(folderFd, file.constData(), 0);
    return subfolder;
}

} // namespace

// `rm -rf` needs minutes for a chain ten thousand folders deep; this goes
// down and back up with one descriptor and a stack of names.
void removeTree(const QByteArray &path)
{
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    QList<QByteArray> names; // the folders entered below `path`, in order
    while (fd >= 0) {
        const QByteArray subfolder = clearFiles(fd);
        if (!subfolder.isEmpty()) {
            const int next = ::openat(fd, subfolder.constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                ::close(fd);
                fd = next;
                names.append(subfolder);
                continue;
            }
        }
        if (names.isEmpty())
            break;
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = parent;
        if (fd >= 0 && ::unlinkat(fd, names.takeLast().constData(), AT_REMOVEDIR) != 0)
            break; // not empty after all: give up rather than loop
    }
    if (fd >= 0)
        ::close(fd);
    ::rmdir(path.constData());
}

void HostileTree::folder(const QByteArray &relative) const
{
    QByteArray made = m_root;
    for (const QByteArray &part : relative.split('/')) {
        made += '/' + part;
        ::mkdir(made.constData(), 0755);
    }
    QVERIFY2(::access(made.constData(), F_OK) == 0, made.constData());
}

void HostileTree::file(const QByteArray &relative, const QByteArray &bytes) const
{
    const int fd =
        ::open(path(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path(relative).constData());
    QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

void HostileTree::link(const QByteArray &relative, const QByteArray &target) const
{
    QCOMPARE(::symlink(target.constData(), path(relative).constData()), 0);
}

void HostileTree::fifo(const QByteArray &relative) const
{
    QCOMPARE(::mkfifo(path(relative).constData(), 0644), 0);
}

void HostileTree::socket(const QByteArray &relative)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    m_sockets.append(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray where = path(relative);
    QVERIFY(where.size() < qsizetype(sizeof address.sun_path));
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", where.constData());
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(fd, 1), 0);
}

bool HostileTree::device(const QByteArray &relative) const
{
    // The same device as /dev/null: harmless if anything ever opened it.
    return ::mknod(path(relative).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
}

void HostileTree::manyFiles(const QByteArray &relative, int count) const
{
    const int folderFd = ::open(path(relative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folderFd >= 0);
    char name[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "f%07d", i);
        // mknodat makes an empty regular file without opening it.
        if (::mknodat(folderFd, name, S_IFREG | 0644, 0) != 0) {
            ::close(folderFd);
            QFAIL("cannot make the files");
        }
    }
    ::close(folderFd);
}

QByteArray HostileTree::deepChain(const QByteArray &relative, int depth, const QByteArray &leaf,
                                  const QByteArray &content) const
{
    int folderFd = ::open(path(relative).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray leafPath = path(relative);
    for (int level = 0; level < depth && folderFd >= 0; ++level) {
        const int next = ::mkdirat(folderFd, "d", 0755) == 0 || errno == EEXIST
                             ? ::openat(folderFd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(folderFd);
        folderFd = next;
        leafPath += "/d";
    }
    if (folderFd < 0)
        return {};
    const int fd = ::openat(folderFd, leaf.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(folderFd);
    if (fd < 0)
        return {};
    const bool written =
        ::write(fd, content.constData(), std::size_t(content.size())) == ssize_t(content.size());
    ::close(fd);
    return written ? leafPath + '/' + leaf : QByteArray();
}

QStringList scanFinds(DirectoryWalker &walker, const QByteArray &root,
                      const QStringList &definitions, const QString &signatureFolder)
{
    const DefinitionIndex index(definitions);
    const ExclusionFilter noExclusions;
    LocationScan scan(walker, index, noExclusions);
    const SignatureLoad signatures =
        signatureFolder.isEmpty() ? SignatureLoad{} : SignatureFolder::load(signatureFolder);
    scan.setSignatures(signatures.index.get());
    const QTemporaryDir emptyTemp;
    const std::atomic<bool> noStop{false};
    return namesOf(scan.run(QFile::decodeName(root), emptyTemp.path(), noStop));
}

namespace {

// The LocationRunner's passes one after another: what each found, or a note
// of the pass that did not end.
QList<QStringList> runnerPassFinds(DirectoryWalker &walker, const QByteArray &root,
                                   const QStringList &definitions, const QString &signatureFolder,
                                   LocationRunner::Repeat repeat, int passes)
{
    FakeProcessTable processes;
    const QTemporaryDir emptyTemp;
    LocationRunner runner(walker, processes, emptyTemp.path());
    runner.setDefinitionList(definitions);
    runner.setSignatureFolder(signatureFolder);
    LocationFindings findings;
    QObject::connect(&runner, &LocationRunner::finished,
                     [&findings](const LocationFindings &found) { findings = found; });
    QSignalSpy finished(&runner, &LocationRunner::finished);
    QList<QStringList> found;
    for (int pass = 1; pass <= passes; ++pass) {
        if (!runner.start(QFile::decodeName(root), {}, repeat) ||
            !finished.wait(brindle::test::deadlineMs(120000)))
            return {{QStringLiteral("(pass %1 did not end)").arg(pass)}};
        found.append(namesOf(findings));
    }
    return found;
}

} // namespace

QStringList agentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                           const QStringList &definitions, const QString &signatureFolder)
{
    return runnerPassFinds(walker, root, definitions, signatureFolder, LocationRunner::Repeat::No,
                           1)
        .first();
}

QStringList repeatedAgentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                                   const QStringList &definitions, const QString &signatureFolder,
                                   int passes)
{
    const QList<QStringList> found = runnerPassFinds(walker, root, definitions, signatureFolder,
                                                     LocationRunner::Repeat::Yes, passes);
    for (qsizetype pass = 1; pass < found.size(); ++pass) {
        if (found.at(pass) != found.first())
            return {QStringLiteral("(pass %1 found otherwise than the first)").arg(pass + 1)};
    }
    return found.first();
}

QList<Instance> removalFinds(DirectoryWalker &walker, const QByteArray &root,
                             const QList<QByteArray> &rawNames)
{
    QList<Detection> problems;
    for (const QByteArray &raw : rawNames)
        problems.append(Detection{FoundName{QFile::decodeName(raw), raw, {}}, {}, {}, {}});
    return removalFinds(walker, root, problems);
}

QList<Instance> removalFinds(DirectoryWalker &walker, const QByteArray &root,
                             const QList<Detection> &problems)
{
    const ProtectedPaths protectedPaths;
    const InstanceFinder finder(walker, protectedPaths);
    const std::atomic<bool> noCancel{false};
    return finder.find({QFile::decodeName(root)}, problems, noCancel);
}

} // namespace brindle::test
