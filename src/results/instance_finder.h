#pragma once

#include "platform/directory_walker.h"
#include "results/instance.h"
#include "results/protected_paths.h"
#include "scan/detection.h"

#include <QList>
#include <QStringList>

#include <atomic>

namespace brindle {

class ExcludedFolders;

// The removal search: for each ticked problem, every instance of it on every
// drive, found in one walk of each drive however many problems there are. A
// name detection's instances are the entries named like it; a content
// detection's are the regular files of its size whose hash is its hash, so
// that another file of the same name is left alone. The list comes out in
// the order of one search per problem and drive (problem 1 on every drive in
// order, then problem 2, ...); a problem given twice is listed twice.
// Protected paths are never listed. Safe on a worker thread.
class InstanceFinder {
public:
    // `excluded`: folders the search never enters (see ExcludedFolders).
    InstanceFinder(DirectoryWalker &walker, const ProtectedPaths &protectedPaths,
                   const ExcludedFolders *excluded = nullptr);

    // cancel: for the program's exit only; the user cannot stop a search.
    QList<Instance> find(const QStringList &driveRoots, const QList<Detection> &problems,
                         const std::atomic<bool> &cancel) const;
    // The search for names alone.
    QList<Instance> find(const QStringList &driveRoots, const QList<FoundName> &names,
                         const std::atomic<bool> &cancel) const;

private:
    DirectoryWalker &m_walker;
    const ProtectedPaths &m_protected;
    const ExcludedFolders *m_excluded;
};

} // namespace brindle
