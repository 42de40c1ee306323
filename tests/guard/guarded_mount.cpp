/*
 * Gives the guard tests a tmpfs they may mark, and zips to put on it. enter() has to succeed
 * first: it leaves the mount's path in m_path, which write() puts in front of each file name and
 * the destructor unmounts. zipOf() uses none of that state; it sends the content through a python3
 * child and returns the archive's bytes.
 */
#include "guarded_mount.h"

#include "support/event_deadline.h"
#include "support/private_mounts.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace brindle::test {

QString GuardedMount::enter()
{
    if (QString failed = PrivateMounts::enter(); !failed.isEmpty())
        return failed;
    if (!m_parent.isValid())
        return QStringLiteral("no temporary folder");
    const QString folder = m_parent.filePath(QStringLiteral("guarded"));
    QDir().mkpath(folder);
    m_path = QFile::encodeName(folder);
    if (QString failed = PrivateMounts::mountTmpfs(m_path); !failed.isEmpty())
        return failed;
    // Never mark anything but the tmpfs just made.
    struct statfs fileSystem {};
    struct stat mounted {};
    struct stat parent {};
    // The type alone proves little, as the temporary parent may itself lie on a tmpfs. A device
    // number unlike the parent's shows that another file system really begins at this folder.
    if (::statfs(m_path.constData(), &fileSystem) != 0 || fileSystem.f_type != TMPFS_MAGIC ||
        ::stat(m_path.constData(), &mounted) != 0 ||
        ::stat(QFile::encodeName(m_parent.path()).constData(), &parent) != 0 ||
        mounted.st_dev == parent.st_dev)
        return QStringLiteral("the tmpfs is not where it was mounted");
    return {};
}

GuardedMount::~GuardedMount()
{
    // Still empty when enter() stopped before choosing the folder, so there is nothing to unmount.
    if (!m_path.isEmpty())
        PrivateMounts::unmount(m_path);
}

QByteArray GuardedMount::write(const QByteArray &name, const QByteArray &content, bool executable)
{
    const QByteArray path = m_path + '/' + name;
    QFile file(QFile::decodeName(path));
    // Truncate lets a second write under the same name replace the content in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", path.constData());
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QByteArray zipOf(const QByteArray &memberName, const QByteArray &content)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import io, sys, zipfile\n"
                                 "b = io.BytesIO()\n"
                                 "with zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    z.writestr(sys.argv[1], sys.stdin.buffer.read())\n"
                                 "sys.stdout.buffer.write(b.getvalue())\n"),
                  QFile::decodeName(memberName)});
    python.write(content);
    // Python's read() returns only at end of input; with the channel left open it would wait until
    // the deadline.
    python.closeWriteChannel();
    if (!python.waitForFinished(deadlineMs()) || python.exitCode() != 0)
        qFatal("python3 could not write the zip");
    return python.readAllStandardOutput();
}

} // namespace brindle::test
