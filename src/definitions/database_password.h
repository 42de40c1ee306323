#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

class SettingsStore;

// The password of the three definition databases. It is a setting of the
// installation, "DatabasePassword.txt", so that it is never part of the
// program; a setting file that holds no value gives the installation's default.
// The password is a secret: never log or show it.
QString databasePassword(const SettingsStore &settings);

// The same for the text of such a setting file read elsewhere (the
// definitions builder is handed the file itself).
QString databasePasswordFromSetting(const QByteArray &settingFileText);

} // namespace brindle
