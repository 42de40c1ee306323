#pragma once

#include "platform/process_table.h"

#include <QList>
#include <QSet>

namespace brindle::test {

// The machine's process table as the test scripts it: the tests that scan
// never look at, or end, the real processes of the machine they run on.
// Empty unless the test lists processes; `endable` says which pids give way.
class FakeProcessTable final : public ProcessTable {
public:
    QList<Process> processesNamed(const ExecutableNames &names) const override
    {
        ++reads;
        entriesRead += running.size();
        QList<Process> found;
        for (const Process &process : running) {
            if (names.contains(process.executableName))
                found.append(process);
        }
        return found;
    }
    bool end(qint64 pid) override
    {
        endCalls.append(pid);
        if (!endable.contains(pid))
            return false;
        running.removeIf([pid](const Process &p) { return p.pid == pid; });
        return true;
    }

    QList<Process> running;
    QSet<qint64> endable;
    QList<qint64> endCalls;
    mutable int reads = 0;             // reads of the whole table
    mutable qsizetype entriesRead = 0; // process entries looked at, over all reads
};

} // namespace brindle::test
