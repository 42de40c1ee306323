#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace brindle {

class SettingsStore;

// Where updates come from: one base URL in the value file "UpdateServer.txt"
// (for example "http://updates.example.org/brindle"). Both downloads are formed
// from it: the definition database and the chat server's address. The default
// installation names no host, so nothing is fetched until the user sets one.
class UpdateServer {
public:
    static QString settingFileName();

    explicit UpdateServer(const SettingsStore &settings);

    // The base URL as stored, without a trailing "/"; empty when none is set or
    // the value is not an http or https URL.
    QUrl baseUrl() const;
    bool isSet() const { return !baseUrl().isEmpty(); }

    // "<base>/DatabaseMain12.mdb", its signature "<base>/DatabaseMain12.mdb.minisig" and
    // "<base>/ServerIP.txt"; empty when no base is set.
    QUrl databaseUrl() const;
    QUrl databaseSignatureUrl() const;
    QUrl serverAddressUrl() const;
    QUrl serverAddressSignatureUrl() const; // "<base>/ServerIP.txt.minisig"

private:
    QUrl withFile(const QString &fileName) const;

    const SettingsStore &m_settings;
};

// The chat server's address file "ServerIP.txt": one quoted value and CR LF,
// written by the updater and by the chat window.
class ServerAddressFile {
public:
    static QString fileName();
    // The largest address body a download may bring (bytes).
    static constexpr qsizetype kMaxBodyBytes = 1024;

    // The host named by a downloaded body: one line (a final line end is
    // allowed), a host name or dotted IPv4 address of at most 253 characters.
    // nullopt for anything else, such as an HTML error page served with 200.
    static std::optional<QString> plausibleAddress(const QByteArray &body);
};

} // namespace brindle
