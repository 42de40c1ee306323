#include "definitions/database_password.h"

#include "core/settings_store.h"

namespace brindle {

namespace {

const QString kPasswordSetting = settings_schema::databasePassword.name();
const QString kDefaultPassword = QStringLiteral("pelltower9");

} // namespace

QString databasePassword(const SettingsStore &settings)
{
    return databasePasswordFromSetting(settings.readAll(kPasswordSetting));
}

QString databasePasswordFromSetting(const QByteArray &settingFileText)
{
    // Only a quoted "" means no password: a line of blanks, which the reader
    // takes as an empty value, is left out here, so that a stray blank line
    // never locks the databases.
    QByteArray withoutBlankLines;
    for (const QByteArray &line : settingFileText.split('\n')) {
        if (!line.trimmed().isEmpty())
            withoutBlankLines += line + '\n';
    }
    const QStringList values = SettingsStore::parseValues(withoutBlankLines);
    return values.isEmpty() ? kDefaultPassword : values.constLast();
}

} // namespace brindle
