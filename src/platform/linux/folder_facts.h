#pragma once

#include "platform/linux/walk_sink.h"

#include <QByteArray>

#include <sys/stat.h>

#include <optional>

namespace brindle {

// The longest path whose folder a memory keeps: folders deeper than a path's
// usual length are read every time rather than kept, so that a very deep tree
// cannot make the memory grow with the square of its depth.
inline constexpr qsizetype kLongestKeptPath = 4096;

// Makes ready an open folder at `path`, on `device`, for a listing that a memory will
// keep: sets the memory's change watch on it first (unless `watched` says it
// has one already, or `setWatch` is false), so that no change after the stamp
// goes unseen, then stamps it. Nothing when the folder cannot be stamped.
std::optional<FolderFacts> factsBeforeListing(int folderFd, quint64 device, const QByteArray &path,
                                              const WalkMemory &memory, bool watched,
                                              bool setWatch = true);

// The stamp of a folder from its status.
WalkMemory::Stamp stampOf(const struct stat &status);

} // namespace brindle
