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
    QList<Process> processes() const override
    {
        ++reads;
        return running;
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
    mutable int reads = 0;
};

} // namespace brindle::test
