#pragma once

#include "platform/directory_walker.h"
#include "scan/exclusion_filter.h"
#include "scan/wildcard_pattern.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace brindle::test {

// The text up to, not including, its first NUL character.
QString stripNulls(const QString &text);

// Full native paths, as raw bytes, so that a name that is not valid UTF-8
// still names its file.
using FoundFileList = QList<QByteArray>;

// The two recursive searches, one entry at a time through the walker: the
// plain reference that the scan engine's one-pass matching is compared with.
// Both append to a FoundFileList, depth first: a folder's matches before the
// results of its first subfolder.
class FileSearch {
public:
    explicit FileSearch(DirectoryWalker &walker);

    // Every entry whose name matches the pattern, hidden ones and folders
    // included, unless its path contains an exclusion text. `stopRequested`
    // (may be null) is checked before every entry; `shown` (may be empty)
    // receives every path appended.
    void findFiles(const QString &folder, const WildcardPattern &pattern,
                   const ExclusionFilter &exclusions, FoundFileList &found,
                   const std::atomic<bool> *stopRequested = nullptr,
                   const std::function<void(const QByteArray &)> &shown = {}) const;

    // The plain listing: regular files that are not hidden, in folders that
    // are not hidden; no exclusions, no stop. A folder that cannot be read,
    // the start folder included, gives nothing.
    void listFiles(const QString &folder, const WildcardPattern &pattern,
                   FoundFileList &found) const;

private:
    DirectoryWalker &m_walker;
};

} // namespace brindle::test
