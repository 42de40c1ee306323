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
    const QStringList values = SettingsStore::parseValues(settingFileText);
    return values.isEmpty() ? kDefaultPassword : values.constLast();
}

} // namespace brindle
