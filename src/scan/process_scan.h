#pragma once

#include "platform/process_table.h"

#include <QString>
#include <QStringList>

// Finding and ending running processes by the file name of their executable.
// Names compare without regard to case. No state is kept between calls: every
// call asks the process table afresh.
namespace brindle::process_scan {

// The id of the first listed process whose executable name equals `name`, or
// 0 when there is none.
qint64 findProcessByName(const ProcessTable &table, const QString &name);

// Ends every running process whose executable name equals one of `names`:
// those of the first name first, each name's in list order. Each process is
// tried once: one that cannot be ended is passed over rather than tried
// again, so the call always comes to an end. True when every such process
// was ended (also when there was none). The table is read once when no
// process bears one of the names, as is nearly always so; after an ending it
// is read again, for processes of those names that started meanwhile.
bool endProcessesByNames(ProcessTable &table, const QStringList &names);

inline bool endProcessesByName(ProcessTable &table, const QString &name)
{
    return endProcessesByNames(table, {name});
}

} // namespace brindle::process_scan
