/*
 * Reads and writes the user's settings through the settings store, keeping no copy, so a getter
 * sees what was last stored. Values are checked before they are written, and a setter returns
 * false both for a refused value and for a failed write. Numbers are checked again on reading,
 * since the stored text may be missing or unusable.
 */
#include "program/user_settings.h"

#include "core/settings_schema.h"
#include "core/settings_store.h"

#include <QUrl>

namespace brindle {

UserSettings::UserSettings(SettingsStore &settings, QString systemRoot)
    : m_settings(settings), m_systemRoot(std::move(systemRoot))
{
}

QString UserSettings::agentLocation() const
{
    QString location;
    m_settings.read(settings_schema::defaultScanLocation, location);
    // An empty stored location means the system root.
    return location.isEmpty() ? m_systemRoot : location;
}

QString UserSettings::updateServer() const
{
    return m_settings.read(settings_schema::updateServer).value_or(QString()).trimmed();
}

QString UserSettings::updateKeyText() const
{
    return m_settings.read(settings_schema::updateKey).value_or(QString()).trimmed();
}

// Accepts surrounding spaces: " 30 " gives 30, while "", "abc", "0", "-5" and a number too large
// for int give the fallback.
int UserSettings::positiveNumber(const QString &text, int fallback) const
{
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    return isNumber && number > 0 ? number : fallback;
}

int UserSettings::quarantineDays() const
{
    return positiveNumber(m_settings.read(settings_schema::quarantineDays).value_or(QString()),
                          kDefaultQuarantineDays);
}

int UserSettings::quarantineMegabytes() const
{
    return positiveNumber(m_settings.read(settings_schema::quarantineMegabytes).value_or(QString()),
                          kDefaultQuarantineMegabytes);
}

QStringList UserSettings::neverScannedFolders() const
{
    return m_settings.read(settings_schema::neverScannedFolders);
}

// Returns the message to show, or an empty string when the address is acceptable. Blank input is
// acceptable and stands for no server.
QString UserSettings::serverProblem(const QString &server)
{
    const QString trimmed = server.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https"))
        return QStringLiteral("The update server must be an http:// or https:// address, such "
                              "as https://updates.example.org/brindle.");
    if (trimmed.contains(u'"'))
        return QStringLiteral("The update server's address may not hold a double quote.");
    return {};
}

std::optional<MinisignPublicKey> UserSettings::parseKey(const QByteArray &text, QString *error)
{
    return MinisignPublicKey::parse(text, error);
}

QByteArray UserSettings::keyLine(const QByteArray &text)
{
    // A ".pub" file's key line is its last line with anything on it.
    const QList<QByteArray> lines = text.split('\n');
    // Searches from the end, because text closing with a newline splits into a last piece that is
    // empty. Trimming also drops a carriage return.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

bool UserSettings::setAgentLocation(const QString &folder)
{
    // An empty folder would be read back as the system root, so it is refused and the stored one
    // stays.
    if (folder.isEmpty())
        return false;
    return m_settings.write(settings_schema::defaultScanLocation, folder);
}

bool UserSettings::setUpdateServer(const QString &server)
{
    if (!serverProblem(server).isEmpty())
        return false;
    return m_settings.write(settings_schema::updateServer, server.trimmed());
}

bool UserSettings::setUpdateKey(const QByteArray &text)
{
    // Blank text clears the stored key without being parsed.
    if (text.trimmed().isEmpty())
        return m_settings.write(settings_schema::updateKey, QString());
    QString error;
    if (!parseKey(text, &error))
        return false;
    // The whole text was parsed, but its key line alone is stored, without any comment line above
    // it.
    return m_settings.write(settings_schema::updateKey, QString::fromLatin1(keyLine(text)));
}

bool UserSettings::setQuarantineDays(int days)
{
    // Zero or less never reaches the store, so the previous value stays.
    return days > 0 && m_settings.write(settings_schema::quarantineDays, QString::number(days));
}

bool UserSettings::setQuarantineMegabytes(int megabytes)
{
    return megabytes > 0 &&
           m_settings.write(settings_schema::quarantineMegabytes, QString::number(megabytes));
}

bool UserSettings::setNeverScannedFolders(const QStringList &folders)
{
    return m_settings.write(settings_schema::neverScannedFolders, folders);
}

} // namespace brindle
