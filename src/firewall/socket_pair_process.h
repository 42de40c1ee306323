#pragma once

#include <QString>
#include <QStringList>

class QLocalSocket;
class QProcess;

namespace brindle {

// Starts a program whose standard input and output are both its end of a new
// Unix socket pair, and returns this process's end, open for reading and
// writing and owned by the process object. Both ends are closed on exec here,
// so no other child inherits them, and unlike a pipe a socket cannot be
// opened again through /proc/<pid>/fd by another process: only this process
// speaks to the child. Standard error stays the process object's.
//
// Returns nullptr, with errno set, when no socket pair could be made; the
// program is then not started. A program that fails to start is reported by
// the process object as usual.
QLocalSocket *startOverSocketPair(QProcess &process, const QString &program,
                                  const QStringList &arguments);

} // namespace brindle
