#include "scan/process_scan.h"

#include <QSet>

namespace brindle::process_scan {

namespace {

// Bounds the ending of processes that keep starting new ones of the same name.
constexpr int kMaxProcessesEnded = 4096;

qint64 firstUntried(const ProcessTable &table, const QString &name, const QSet<qint64> &tried)
{
    const QList<ProcessTable::Process> processes = table.processes();
    for (const ProcessTable::Process &process : processes) {
        if (!tried.contains(process.pid) &&
            process.executableName.compare(name, Qt::CaseInsensitive) == 0)
            return process.pid;
    }
    return 0;
}

} // namespace

qint64 findProcessByName(const ProcessTable &table, const QString &name)
{
    return firstUntried(table, name, {});
}

bool endProcessesByName(ProcessTable &table, const QString &name)
{
    QSet<qint64> tried;
    bool allEnded = true;
    while (tried.size() < kMaxProcessesEnded) {
        const qint64 pid = firstUntried(table, name, tried);
        if (pid == 0)
            return allEnded;
        tried.insert(pid);
        if (!table.end(pid))
            allEnded = false;
    }
    return false;
}

} // namespace brindle::process_scan
