#pragma once

#include "platform/file_remover.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace brindle {

// One instance of a detected name that the removal search found.
struct Instance {
    FileIdentity file;     // path, device and inode as found
    QString text;          // the path as the window shows it
    bool isFolder = false; // a folder carrying the name: listed, never deleted
};

// A path shown readably: valid UTF-8 as it is, with control characters (a
// newline in a name) and bytes that are not UTF-8 written as \xNN.
QString readablePath(const QByteArray &rawPath);

} // namespace brindle
