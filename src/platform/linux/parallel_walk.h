#pragma once

#include "platform/directory_walker.h"

#include <QByteArray>

namespace brindle {

// The walk on several threads with the visitor still called on the caller's
// thread, in exactly the order of the one-thread walk. Workers walk subtrees
// ahead into bounded streams; a worker that finds another one idle hands it
// the next subfolder of the shallowest folder it has any left in (the largest
// piece at hand, so that the walk is shared out in few hand-offs) and leaves
// a mark in its own stream where that subtree's entries belong, once its walk
// reaches that place. The caller reads the streams in order, following the
// marks; a handed subtree the walk then skipped is read and dropped.
// Each stream holds at most a few chunks of entries and only a few subtrees
// are handed out and not yet read, so the memory is flat in the tree's size;
// each worker keeps the walk's window of open descriptors.
//
// With a memory in the options, the walk records into it (see WalkRecording)
// what it reads, as a first walk through that memory: it reads everything.
// False when the visitor asked to stop.
bool walkInParallel(const QByteArray &startFolder, WalkVisitor &visitor, const WalkOptions &options,
                    int openFolderLimit, int workerCount);

} // namespace brindle
