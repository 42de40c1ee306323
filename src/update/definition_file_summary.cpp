/*
 * Describes the installed definition file in three texts ready for display. Date and size come
 * from the file system, the count from loading the definitions, so a file that cannot be loaded
 * still shows its date and size.
 */
#include "update/definition_file_summary.h"

#include "core/general_date.h"
#include "definitions/definition_database.h"

#include <QFileInfo>

namespace brindle {

DefinitionFileSummary DefinitionFileSummary::read(const DefinitionDatabase &database,
                                                  const QLocale &locale)
{
    DefinitionFileSummary summary;
    const QFileInfo file(database.databasePath(DefinitionDatabase::mainDatabaseName()));
    if (!file.exists()) {
        // All three fields carry the notice, so none is left blank.
        summary.date = summary.size = summary.count = QObject::tr("No definition database");
        return summary;
    }
    summary.date = GeneralDate::dateAndTime(file.lastModified(), locale);
    summary.size = sizeText(file.size(), locale);
    QStringList definitions;
    QString problem;
    // The list is loaded only to be counted; on failure the reason takes the number's place.
    if (database.loadDefinitionList(definitions, &problem))
        summary.count = countText(definitions.size());
    else
        summary.count = QObject::tr("Unknown: %1").arg(problem);
    return summary;
}

QString DefinitionFileSummary::sizeText(qint64 bytes, const QLocale &locale)
{
    // Rounds to the nearest kilobyte, halves up: 1536 bytes give 2, 511 give 0.
    const qint64 kilobytes = (bytes + 512) / 1024;
    // Thousands are always grouped, even where the locale (such as C) would not.
    QLocale grouping = locale;
    grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouping.toString(kilobytes) + QStringLiteral(" KB");
}

QString DefinitionFileSummary::countText(qsizetype definitions)
{
    // The real number: a security program does not overstate what it knows.
    return u' ' + QString::number(definitions);
}

} // namespace brindle
