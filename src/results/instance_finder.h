#pragma once

#include "platform/directory_walker.h"
#include "results/instance.h"
#include "results/protected_paths.h"
#include "scan/location_findings.h"

#include <QList>
#include <QStringList>

#include <atomic>

namespace brindle {

// The removal search: every entry named like one of the names, on every
// drive, found in one walk of each drive however many names there are. The
// list comes out in the order of one search per name and drive (name 1 on
// every drive in order, then name 2, ...); a name given twice is listed
// twice. Protected paths are never listed. Safe on a worker thread.
class InstanceFinder {
public:
    InstanceFinder(DirectoryWalker &walker, const ProtectedPaths &protectedPaths);

    // cancel: for the program's exit only; the user cannot stop a search.
    QList<Instance> find(const QStringList &driveRoots, const QList<FoundName> &names,
                         const std::atomic<bool> &cancel) const;

private:
    DirectoryWalker &m_walker;
    const ProtectedPaths &m_protected;
};

} // namespace brindle
