#pragma once

#include "update/minisign_public_key.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

class SettingsStore;

// The settings that only files held before the settings window: where the
// Active Agent looks, where updates come from and the key they are signed
// with, how long and how much the quarantine keeps, and the folders never
// scanned. Each is read from, and written to, its own file of the program
// folder in that file's format; a value that could not stand in its file
// (a key that does not parse, a server that is not an http or https URL) is
// refused before anything is written.
class UserSettings {
public:
    static constexpr int kDefaultQuarantineDays = 30;
    static constexpr int kDefaultQuarantineMegabytes = 5120;

    UserSettings(SettingsStore &settings, QString systemRoot);

    QString agentLocation() const; // path_text; the system root when none is set
    QString updateServer() const;  // as stored; empty: none
    QString updateKeyText() const; // the key line as stored; empty: none
    int quarantineDays() const;
    int quarantineMegabytes() const;
    QStringList neverScannedFolders() const; // path_text

    // Empty when `server` may be stored (an http or https URL, or nothing),
    // else why not.
    static QString serverProblem(const QString &server);
    // The key in `text` (a key line or a whole ".pub" file); nullopt and why
    // in *error when it is not one public key.
    static std::optional<MinisignPublicKey> parseKey(const QByteArray &text, QString *error);
    // The key line of a text that parses as a key.
    static QByteArray keyLine(const QByteArray &text);

    // Each false when nothing was written (refused, or the write failed).
    bool setAgentLocation(const QString &folder);
    bool setUpdateServer(const QString &server);
    // Stores the key line alone; an empty text takes the key away.
    bool setUpdateKey(const QByteArray &text);
    bool setQuarantineDays(int days);
    bool setQuarantineMegabytes(int megabytes);
    bool setNeverScannedFolders(const QStringList &folders);

private:
    int positiveNumber(const QString &text, int fallback) const;

    SettingsStore &m_settings;
    QString m_systemRoot;
};

} // namespace brindle
