#include "platform/linux/wine_prefix_hives.h"

#include "platform/linux/wine_hive_file.h"
#include "platform/linux/wine_server_probe.h"

#include <QDir>
#include <QFileInfo>

namespace brindle {

namespace {

const QString kSystemHive = QStringLiteral("system.reg");
const QString kUserHive = QStringLiteral("user.reg");
const QString kDefaultUserHive = QStringLiteral("userdef.reg");

// The keys directly under HKEY_LOCAL_MACHINE that are hives of their own on
// Windows, which refuses to delete them; in a prefix, deleting one would
// take most of the registry with it.
bool isMachineHiveRoot(const QString &name)
{
    static const QStringList roots{QStringLiteral("Hardware"), QStringLiteral("SAM"),
                                   QStringLiteral("Security"), QStringLiteral("Software"),
                                   QStringLiteral("System")};
    return roots.contains(name, Qt::CaseInsensitive);
}

QString skippedLinesNote(const QString &hivePath, qint64 damagedLines)
{
    return QStringLiteral("%1: %2 damaged key line(s) skipped.").arg(hivePath).arg(damagedLines);
}

} // namespace

WinePrefixHives::WinePrefixHives(QString prefixFolder, serverCheck serverRunning)
    : m_prefixFolder(std::move(prefixFolder)),
      m_serverRunning(serverRunning ? std::move(serverRunning)
                                    : serverCheck(&WineServerProbe::serves))
{
}

QString WinePrefixHives::prefixFromEnvironment()
{
    const QString fromEnvironment = qEnvironmentVariable("WINEPREFIX");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::home().filePath(QStringLiteral(".wine"));
}

QString WinePrefixHives::hivePath(const QString &fileName) const
{
    return QDir(m_prefixFolder).filePath(fileName);
}

RegistryHives::Listing WinePrefixHives::subKeys(Root root, const std::atomic_bool *cancel) const
{
    if (!QFileInfo(m_prefixFolder).isDir()) {
        Listing listing;
        listing.notes.append(
            QStringLiteral("No Wine registry: %1 is not a folder.").arg(m_prefixFolder));
        listing.noRegistry =
            QStringLiteral("No Wine prefix was found at %1, so there is no registry to scan. "
                           "Make one by running wineboot (or set WINEPREFIX to the prefix to "
                           "scan), then start the scan again.")
                .arg(m_prefixFolder);
        return listing;
    }
    return root == Root::LocalMachine ? localMachineKeys(cancel) : userKeys(cancel);
}

RegistryHives::Listing WinePrefixHives::localMachineKeys(const std::atomic_bool *cancel) const
{
    Listing listing;
    const QString path = hivePath(kSystemHive);
    const WineHiveFile::SubKeyListing hive = WineHiveFile::readSubKeys(path, cancel);
    if (!hive.ok) {
        listing.notes.append(hive.problem);
        return listing;
    }
    if (hive.damagedLines > 0)
        listing.notes.append(skippedLinesNote(path, hive.damagedLines));
    listing.opened = true;
    listing.subKeys = hive.subKeys;
    return listing;
}

RegistryHives::Listing WinePrefixHives::userKeys(const std::atomic_bool *cancel) const
{
    // Each user hive is one key directly under HKEY_USERS, named by the hive's
    // own header. The root opens when at least one of them can be read.
    Listing listing;
    const QList<std::pair<QString, QString>> hives{{kDefaultUserHive, QStringLiteral(".Default")},
                                                   {kUserHive, QString()}};
    for (const auto &[fileName, fallbackName] : hives) {
        const QString path = hivePath(fileName);
        const WineHiveFile::SubKeyListing hive = WineHiveFile::readSubKeys(path, cancel);
        const QString name = hive.relativeTo.isEmpty() ? fallbackName : hive.relativeTo;
        if (!hive.ok) {
            listing.notes.append(hive.problem);
        } else if (name.isEmpty()) {
            listing.notes.append(QStringLiteral("%1 does not name its user key.").arg(path));
        } else {
            listing.opened = true;
            listing.subKeys.append(name);
        }
    }
    return listing;
}

RegistryHives::DeleteOutcome WinePrefixHives::deleteSubKey(Root root, const QString &name)
{
    const QString keyPath = rootName(root) + u'\\' + name + u'\\';
    if (root == Root::Users || isMachineHiveRoot(name))
        return {Deletion::Protected,
                QStringLiteral("%1 holds a whole part of the registry and cannot be deleted.")
                    .arg(keyPath)};
    if (m_serverRunning(m_prefixFolder))
        return {
            Deletion::RegistryBusy,
            QStringLiteral("Wine is running in %1 and would undo the change. Close its programs "
                           "(or run \"wineserver -k\") and try again.")
                .arg(m_prefixFolder)};
    const WineHiveFile::RemovalOutcome removal =
        WineHiveFile::removeKey(hivePath(kSystemHive), QStringList{name});
    switch (removal.result) {
    case WineHiveFile::Removal::Removed:
        return {Deletion::Deleted, QString()};
    case WineHiveFile::Removal::NotFound:
        return {Deletion::NotFound, QStringLiteral("%1 does not exist.").arg(keyPath)};
    case WineHiveFile::Removal::Failed:
        break;
    }
    return {Deletion::Failed, removal.problem};
}

} // namespace brindle
