/*
 * Reads the signing time and the age limit from text settings, works out whether a signing time is
 * too old, and stamps a database file with it.
 */
#include "update/signing_time.h"

#include "core/settings_schema.h"
#include "core/settings_store.h"

#include <QDateTime>
#include <QFile>

namespace brindle {

SigningTime::SigningTime(const SettingsStore &settings) : m_settings(settings)
{
}

std::optional<qint64> SigningTime::ofInstalledDatabase() const
{
    bool ok = false;
    const qint64 seconds = m_settings.readValue(settings_schema::definitionsSignedAt.name())
                               .value_or(QString())
                               .toLongLong(&ok);
    // A setting that is absent becomes an empty string, which does not parse, so it gives nullopt
    // just as malformed text does.
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

std::optional<qint64> SigningTime::daysOldBeyondLimit(qint64 signedAt) const
{
    bool ok = false;
    int staleDays = m_settings.readValue(settings_schema::staleDefinitionDays.name())
                        .value_or(QString())
                        .toInt(&ok);
    if (!ok || staleDays < 1)
        staleDays = kDefaultStaleDays;
    // Division drops the part day: at 14 days and 23 hours this is 14, which a limit of 14 still
    // allows.
    const qint64 days = (QDateTime::currentSecsSinceEpoch() - signedAt) / 86400;
    return days > staleDays ? std::optional<qint64>(days) : std::nullopt;
}

void SigningTime::dateDatabase(const QString &databasePath, qint64 signedAt)
{
    QFile installed(databasePath);
    if (installed.open(QIODevice::ReadWrite))
        installed.setFileTime(QDateTime::fromSecsSinceEpoch(signedAt),
                              QFileDevice::FileModificationTime);
}

} // namespace brindle
