#pragma once

#include "platform/directory_walker.h"
#include "platform/linux/posix_directory_walker.h"
#include "results/instance.h"
#include "scan/location_findings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace brindle::test {

// A throwaway tree made with the system calls themselves, fast enough for a
// million entries, and removed by `rm -rf`, which (unlike QDir) copes with
// paths longer than the system's limit.
class HostileTree {
public:
    // A fresh folder below `base` (on tmpfs for the big trees).
    explicit HostileTree(const QByteArray &base = "/tmp");
    ~HostileTree();
    HostileTree(const HostileTree &) = delete;
    HostileTree &operator=(const HostileTree &) = delete;

    bool isValid() const { return !m_root.isEmpty(); }
    const QByteArray &root() const { return m_root; }
    QByteArray path(const QByteArray &relative) const { return m_root + '/' + relative; }

    void folder(const QByteArray &relative) const;
    void file(const QByteArray &relative, const QByteArray &bytes = {}) const;
    void link(const QByteArray &relative, const QByteArray &target) const;
    void fifo(const QByteArray &relative) const;
    void socket(const QByteArray &relative);
    // False when not allowed (only root may make a device node).
    bool device(const QByteArray &relative) const;
    // `count` empty files "f0000000", "f0000001", ... in the folder.
    void manyFiles(const QByteArray &relative, int count) const;
    // `depth` nested folders "d" below the folder and a file `leaf` at the
    // bottom; returns the leaf's path (longer than the system's path limit
    // for a deep enough chain).
    QByteArray deepChain(const QByteArray &relative, int depth, const QByteArray &leaf) const;

private:
    QByteArray m_root;
    QList<int> m_sockets; // bound sockets stay open while the tree lives
};

// A fresh tmpfs that only this process sees (a mount namespace of its own),
// mounted on a new folder in /tmp and gone when the process ends. Empty when
// not permitted (it needs root); the caller then uses a folder on the disk.
class PrivateTmpfs {
public:
    PrivateTmpfs();
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs &) = delete;
    PrivateTmpfs &operator=(const PrivateTmpfs &) = delete;
    const QByteArray &path() const { return m_path; }

private:
    QByteArray m_mountPoint;
    QByteArray m_path;
};

// Removes a tree of any depth.
void removeTree(const QByteArray &path);

// The real walker, with a hook that runs before each entry is handed on, so
// that a test can change the tree at a chosen moment of the walk.
class HookedWalker final : public DirectoryWalker {
public:
    std::function<void(const WalkEntry &)> beforeVisit;
    qint64 visited = 0;

    void walk(const QByteArray &startFolder, WalkVisitor &visitor,
              const WalkOptions &options = {}) override;

private:
    PosixDirectoryWalker m_real;
};

// The three walks of the program over one start folder.
// The scan's walk of a location (the scan engine's LocationScan): the
// detected names.
QStringList scanFinds(DirectoryWalker &walker, const QByteArray &root,
                      const QStringList &definitions);
// The same walk as the manual scan and the Active Agent's pass run it, on
// their worker thread (LocationRunner).
QStringList agentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                           const QStringList &definitions);
// The Active Agent's passes one after another through their memory: the
// detected names of the last, or a note of the first pass that found
// otherwise than the first.
QStringList repeatedAgentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                                   const QStringList &definitions, int passes = 3);
// The removal search of one drive.
QList<Instance> removalFinds(DirectoryWalker &walker, const QByteArray &root,
                             const QList<QByteArray> &rawNames);

} // namespace brindle::test
