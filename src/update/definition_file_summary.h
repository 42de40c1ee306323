#pragma once

#include <QLocale>
#include <QString>

namespace brindle {

class DefinitionDatabase;

// What the updater shows of the installed definition database: its date,
// its size and the number of definitions it holds, read afresh each time.
struct DefinitionFileSummary {
    QString date;  // the file's last change, in the general date form (GeneralDate)
    QString size;  // whole kilobytes, grouped: "1,234 KB"
    QString count; // a blank, then the number of definitions: " 250"

    static DefinitionFileSummary read(const DefinitionDatabase &database,
                                      const QLocale &locale = QLocale::system());
    static QString sizeText(qint64 bytes, const QLocale &locale = QLocale::system());
    static QString countText(qsizetype definitions);
};

} // namespace brindle
