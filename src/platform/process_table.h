#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace brindle {

// The executable names a process check looks for. Names compare as whole
// names without regard to case.
class ExecutableNames {
public:
    ExecutableNames() = default;
    explicit ExecutableNames(const QStringList &names)
    {
        for (const QString &name : names)
            m_folded.insert(name.toCaseFolded());
    }
    bool contains(const QString &executableName) const
    {
        return m_folded.contains(executableName.toCaseFolded());
    }
    bool isEmpty() const { return m_folded.isEmpty(); }

private:
    QSet<QString> m_folded;
};

// The running processes of the machine, and the ending of one of them.
class ProcessTable {
public:
    struct Process {
        qint64 pid = 0;
        QString executableName; // the executable's file name without its folder
        friend bool operator==(const Process &, const Process &) = default;
    };

    virtual ~ProcessTable() = default;
    // The live processes whose executable name is one of `names`, in the
    // order the system lists them. The table is read once, and of each
    // process only what tells whether its name is one of them.
    virtual QList<Process> processesNamed(const ExecutableNames &names) const = 0;
    // Ends one process; true when it is gone afterwards.
    virtual bool end(qint64 pid) = 0;
};

} // namespace brindle
