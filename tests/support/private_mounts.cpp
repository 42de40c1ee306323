/*
 * Moves the process into its own mount namespace and mounts things there, by system calls or, for
 * a disk image, by the usual command line tools. enter() must succeed first, because the other
 * calls act on whatever namespace the process is in. Results are texts: empty means success, and
 * anything else says which step failed.
 */
#include "support/private_mounts.h"

#include <QProcess>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace brindle::test {

namespace {

// Reads errno, so it has to come straight after the failed system call.
QString lastError(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started; errorString() then gives the reason, as
    // there is no output.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAll()).trimmed() + process.errorString();
    return {};
}

} // namespace

QString PrivateMounts::enter()
{
    // unshare() moves only the calling thread; threads started later inherit its namespace.
    if (::unshare(CLONE_NEWNS) != 0)
        return lastError(QStringLiteral("unshare(CLONE_NEWNS)"));
    // Without this, mounts below a shared mount would still reach the
    // machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return lastError(QStringLiteral("making every mount private"));
    return {};
}

QString PrivateMounts::mountTmpfs(const QByteArray &folder)
{
    // A tmpfs has no device behind it, so the first argument is a mere label.
    if (::mount("brindle-test", folder.constData(), "tmpfs", 0, "size=16m") != 0)
        return lastError(QStringLiteral("mounting a tmpfs at ") + QString::fromUtf8(folder));
    return {};
}

QString PrivateMounts::bindMount(const QByteArray &from, const QByteArray &to)
{
    // A bind mount ignores the file system type. The target must exist already, a folder for a
    // folder and a file for a file.
    if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
        return lastError(QStringLiteral("bind-mounting ") + QString::fromUtf8(from) +
                         QStringLiteral(" at ") + QString::fromUtf8(to));
    return {};
}

QString PrivateMounts::mountDiskImage(const QByteArray &image, const QByteArray &folder)
{
    const QString imagePath = QString::fromUtf8(image);
    // Only sets the length, so the image takes up hardly any disk space until it is written to.
    if (QString failed = run(QStringLiteral("truncate"),
                             {QStringLiteral("-s"), QStringLiteral("16M"), imagePath});
        !failed.isEmpty())
        return failed;
    // "-F" makes mkfs.ext4 accept a regular file where it expects a block device.
    if (QString failed = run(QStringLiteral("mkfs.ext4"),
                             {QStringLiteral("-q"), QStringLiteral("-F"), imagePath});
        !failed.isEmpty())
        return failed;
    // The mount program sets up the loop device, which the bare system call would not do. As a
    // child process it shares this namespace, so the mount appears here.
    return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), imagePath,
                                         QString::fromUtf8(folder)});
}

void PrivateMounts::unmount(const QByteArray &folder)
{
    ::umount2(folder.constData(), MNT_DETACH);
}

} // namespace brindle::test
