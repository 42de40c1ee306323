#include "scan/process_scan.h"

#include <QSet>

namespace brindle::process_scan {

namespace {

// Bounds the ending of processes that keep starting new ones of the same name.
constexpr int kMaxProcessesEnded = 4096;

// The processes of `found` not tried yet, those of the first name first.
QList<qint64> untriedInNameOrder(const QList<ProcessTable::Process> &found,
                                 const QStringList &names, const QSet<qint64> &tried)
{
    QList<qint64> order;
    for (const QString &name : names) {
        // The comparison of ExecutableNames: whole names, case-folded.
        const QString folded = name.toCaseFolded();
        for (const ProcessTable::Process &process : found) {
            if (!tried.contains(process.pid) && !order.contains(process.pid) &&
                process.executableName.toCaseFolded() == folded)
                order.append(process.pid);
        }
    }
    return order;
}

} // namespace

qint64 findProcessByName(const ProcessTable &table, const QString &name)
{
    const QList<ProcessTable::Process> found = table.processesNamed(ExecutableNames({name}));
    return found.isEmpty() ? 0 : found.first().pid;
}

bool endProcessesByNames(ProcessTable &table, const QStringList &names)
{
    const ExecutableNames wanted(names);
    QSet<qint64> tried;
    bool allEnded = true;
    while (tried.size() < kMaxProcessesEnded) {
        const QList<qint64> untried =
            untriedInNameOrder(table.processesNamed(wanted), names, tried);
        if (untried.isEmpty())
            return allEnded;
        for (const qint64 pid : untried) {
            if (tried.size() >= kMaxProcessesEnded)
                return false;
            tried.insert(pid);
            if (!table.end(pid))
                allEnded = false;
        }
    }
    return false;
}

} // namespace brindle::process_scan
