#include "platform/linux/wine_server_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

QString WineServerProbe::serverFolderName(const QString &prefixFolder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(prefixFolder).constData(), &info) != 0)
        return {};
    return QStringLiteral("server-%1-%2")
        .arg(qulonglong(info.st_dev), 0, 16)
        .arg(qulonglong(info.st_ino), 0, 16);
}

bool WineServerProbe::lockHeld(const QString &lockPath)
{
    const int fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool WineServerProbe::processWorksIn(const QString &serverFolderName)
{
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || !comm.read(64).startsWith("wineserver"))
            continue;
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        if (QFileInfo(cwd).fileName() == serverFolderName)
            return true;
    }
    return false;
}

bool WineServerProbe::serves(const QString &prefixFolder)
{
    const QString folderName = serverFolderName(prefixFolder);
    if (folderName.isEmpty())
        return false;
    // Upstream Wine keeps its server folders in /tmp/.wine-<uid>; Debian's
    // packages in a folder of /tmp whose name the prefix's "wineserver" file holds.
    QStringList bases{QStringLiteral("/tmp/.wine-%1").arg(::getuid())};
    QFile pointer(QDir(prefixFolder).filePath(QStringLiteral("wineserver")));
    if (QFileInfo(pointer).isFile() && pointer.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(pointer.read(256)).trimmed();
        if (!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..")
            bases.append(QStringLiteral("/tmp/") + name);
    }
    for (const QString &base : bases) {
        if (lockHeld(base + u'/' + folderName + QStringLiteral("/lock")))
            return true;
    }
    return processWorksIn(folderName);
}

} // namespace brindle
