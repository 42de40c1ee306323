#include "update/definition_file_summary.h"

#include "definitions/definition_database.h"

#include <QFileInfo>
#include <QLocale>

namespace brindle {

DefinitionFileSummary DefinitionFileSummary::read(const DefinitionDatabase &database)
{
    DefinitionFileSummary summary;
    const QFileInfo file(database.databasePath(DefinitionDatabase::mainDatabaseName()));
    if (!file.exists()) {
        summary.date = summary.size = summary.count = QObject::tr("No definition database");
        return summary;
    }
    summary.date = QLocale::system().toString(file.lastModified(), QLocale::ShortFormat);
    summary.size = sizeText(file.size());
    QStringList definitions;
    QString problem;
    if (database.loadDefinitionList(definitions, &problem))
        summary.count = countText(definitions.size());
    else
        summary.count = QObject::tr("Unknown: %1").arg(problem);
    return summary;
}

QString DefinitionFileSummary::sizeText(qint64 bytes)
{
    const qint64 kilobytes = (bytes + 512) / 1024;
    // Thousands are always grouped, even where the locale (such as C) would not.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(kilobytes) + QStringLiteral(" KB");
}

QString DefinitionFileSummary::countText(qsizetype definitions)
{
    return u' ' + QString::number(DefinitionDatabase::definitionFigure(definitions));
}

} // namespace brindle
