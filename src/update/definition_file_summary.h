#pragma once

#include <QString>

namespace brindle {

class DefinitionDatabase;

// What the updater shows of the installed definition database: its date,
// its size and the number of definitions it holds, read afresh each time.
struct DefinitionFileSummary {
    QString date;  // the file's last change, in the system's short date and time format
    QString size;  // whole kilobytes, grouped: "1,234 KB"
    QString count; // a blank, then the definitions plus 10000: " 10250"

    static DefinitionFileSummary read(const DefinitionDatabase &database);
    static QString sizeText(qint64 bytes);
    static QString countText(qsizetype definitions);
};

} // namespace brindle
