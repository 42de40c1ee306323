#pragma once

#include "platform/process_table.h"

#include <chrono>

namespace brindle {

// Processes from /proc. A process's executable name is the file name of its
// /proc/<pid>/exe link, or its "comm" when we may not read that link
// (another user's process, or one that made itself undumpable). A process
// without an executable is not listed: a kernel thread ignores every signal,
// and a zombie has already ended. Ending sends SIGTERM through a pidfd (so a
// recycled pid is never hit), waits up to the grace time for the process to
// go, then sends SIGKILL.
//
// A look-up costs one listing of /proc and one read of a link per process:
// the "comm" file only where we may not read the link, and the process's
// state only for such a process whose name is looked for.
class ProcProcessTable final : public ProcessTable {
public:
    explicit ProcProcessTable(
        QString procFolder = QStringLiteral("/proc"),
        std::chrono::milliseconds graceTime = std::chrono::milliseconds(2000));
    QList<Process> processesNamed(const ExecutableNames &names) const override;
    bool end(qint64 pid) override;

private:
    QString m_procFolder;
    std::chrono::milliseconds m_graceTime;
};

} // namespace brindle
