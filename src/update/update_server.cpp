#include "update/update_server.h"

#include "core/settings_store.h"
#include "update/minisign_signature.h"

#include <QRegularExpression>

namespace brindle {

QString UpdateServer::settingFileName()
{
    return settings_schema::updateServer.name();
}

UpdateServer::UpdateServer(const SettingsStore &settings) : m_settings(settings)
{
}

QUrl UpdateServer::baseUrl() const
{
    const QString stored = m_settings.readValue(settingFileName()).value_or(QString()).trimmed();
    QUrl url(stored, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    return url;
}

QUrl UpdateServer::withFile(const QString &fileName) const
{
    QUrl url = baseUrl();
    if (url.isEmpty())
        return {};
    url.setPath(url.path() + u'/' + fileName);
    return url;
}

QUrl UpdateServer::databaseUrl() const
{
    return withFile(QStringLiteral("DatabaseMain12.mdb"));
}

QUrl UpdateServer::databaseSignatureUrl() const
{
    return withFile(MinisignSignature::fileNameFor(QStringLiteral("DatabaseMain12.mdb")));
}

QUrl UpdateServer::serverAddressUrl() const
{
    return withFile(ServerAddressFile::fileName());
}

QUrl UpdateServer::serverAddressSignatureUrl() const
{
    return withFile(MinisignSignature::fileNameFor(ServerAddressFile::fileName()));
}

QString ServerAddressFile::fileName()
{
    // The same name on the update server as in the program folder.
    return settings_schema::chatServer.name();
}

std::optional<QString> ServerAddressFile::plausibleAddress(const QByteArray &body)
{
    if (body.size() > kMaxBodyBytes)
        return std::nullopt;
    QByteArray line = body;
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    line = line.trimmed();
    if (line.isEmpty() || line.size() > 253)
        return std::nullopt;
    // Labels of letters, digits and hyphens separated by dots; a dotted IPv4
    // address is of the same shape. Nothing else may reach the settings file.
    static const QRegularExpression hostShape(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    const QString host = QString::fromLatin1(line);
    if (!hostShape.match(host).hasMatch())
        return std::nullopt;
    return host;
}

} // namespace brindle
