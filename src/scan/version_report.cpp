#include "scan/version_report.h"

#include "core/general_date.h"
#include "core/settings_schema.h"
#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "signatures/signature_folder.h"
#include "update/set_manifest.h"

#include <QStringList>

#include <optional>

namespace brindle::version_report {

namespace {

QString signedDate(qint64 signedAt, const QLocale &locale)
{
    return GeneralDate::dateAndTime(QDateTime::fromSecsSinceEpoch(signedAt), locale) +
           QStringLiteral(" (signed)");
}

// An installed signed set dates the definitions by its signed time; a signed
// database by its signature's time: that is the date of its definitions,
// whatever the file's own time became since (a copy, a backup restored).
// Otherwise the file's last change, as the Main page has it.
QString definitionsDate(const SettingsStore &settings, const DefinitionDatabase &database,
                        const std::optional<SetManifest> &set, const QLocale &locale)
{
    if (set)
        return signedDate(set->signedAt, locale);
    bool signedTimeRead = false;
    const qint64 signedAt = settings.readValue(settings_schema::definitionsSignedAt.name())
                                .value_or(QString())
                                .trimmed()
                                .toLongLong(&signedTimeRead);
    if (signedTimeRead)
        return signedDate(signedAt, locale);
    const QDateTime modified = database.definitionsDate();
    if (!modified.isValid())
        return QStringLiteral("none (no database)");
    return GeneralDate::dateAndTime(modified, locale);
}

QString definitionsCount(const DefinitionDatabase &database)
{
    QStringList definitions;
    QString problem;
    if (!database.loadDefinitionList(definitions, &problem))
        return QStringLiteral("none (") + problem + u')';
    return QString::number(definitions.size());
}

QString contentSignatureCount(const QString &programFolder)
{
    const SignatureLoad load = SignatureFolder::load(SignatureFolder::pathIn(programFolder));
    return QString::number(load.index->signatureCount());
}

} // namespace

QString text(const QString &programFolder, const QLocale &locale)
{
    const SettingsStore settings(programFolder);
    const DefinitionDatabase database(programFolder, databasePassword(settings));
    const std::optional<SetManifest> set = SetManifest::installedIn(programFolder);
    QString report = QStringLiteral("Brindle Antivirus and Antispyware ") +
                     QString::fromLatin1(kProgramVersion) + u'\n';
    report += QStringLiteral("Date of definitions: ") +
              definitionsDate(settings, database, set, locale) + u'\n';
    // The set's serial, as clamscan -V gives its database version; the
    // line above carries the set's signed time.
    if (set)
        report += QStringLiteral("Definition set: ") + QString::number(set->serial) + u'\n';
    report += QStringLiteral("Definitions: ") + definitionsCount(database) + u'\n';
    report += QStringLiteral("Content signatures: ") + contentSignatureCount(programFolder) + u'\n';
    report += QStringLiteral("Program folder: ") + programFolder + u'\n';
    return report;
}

} // namespace brindle::version_report
