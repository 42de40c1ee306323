#pragma once

#include "platform/directory_walker.h"
#include "platform/linux/posix_directory_walker.h"
#include "results/instance.h"
#include "scan/detection.h"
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
    // `depth` nested folders "d" below the folder (those already there are
    // used) and a file `leaf` of `content` at the bottom; returns the leaf's
    // path (longer than the system's path limit for a deep enough chain).
    QByteArray deepChain(const QByteArray &relative, int depth, const QByteArray &leaf,
                         const QByteArray &content = {}) const;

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

// The three walks of the program over one start folder, with the hash lists
// of `signatureFolder` when one is given. The detected names, each once, then
// " (by content)" after the name of each file whose content matched.
// The scan's walk of a location (the scan engine's LocationScan).
QStringList scanFinds(DirectoryWalker &walker, const QByteArray &root,
                      const QStringList &definitions, const QString &signatureFolder = {});
// The same walk as the manual scan and the Active Agent's pass run it, on
// their worker thread (LocationRunner).
QStringList agentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                           const QStringList &definitions, const QString &signatureFolder = {});
// The Active Agent's passes one after another through their memory: what the
// last found, or a note of the first pass that found otherwise than the first.
QStringList repeatedAgentPassFinds(DirectoryWalker &walker, const QByteArray &root,
                                   const QStringList &definitions,
                                   const QString &signatureFolder = {}, int passes = 3);
// The removal search of one drive, for names, or for what detections found.
QList<Instance> removalFinds(DirectoryWalker &walker, const QByteArray &root,
                             const QList<QByteArray> &rawNames);
QList<Instance> removalFinds(DirectoryWalker &walker, const QByteArray &root,
                             const QList<Detection> &problems);

} // namespace brindle::test
