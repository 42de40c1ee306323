#include "platform/safe_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

constexpr QByteArrayView kMarker = ".brindle-save-";
constexpr qsizetype kRandomLength = 6;
constexpr qsizetype kNameMax = 255;
constexpr char kRandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isRandomLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The name as the file system holds it: "." + at least one byte + marker +
// six random letters.
bool isTemporaryRawName(QByteArrayView name)
{
    const qsizetype markerAt = name.size() - kRandomLength - kMarker.size();
    if (markerAt < 2 || !name.startsWith('.') || name.sliced(markerAt, kMarker.size()) != kMarker)
        return false;
    for (qsizetype i = markerAt + kMarker.size(); i < name.size(); ++i) {
        if (!isRandomLetter(name.at(i)))
            return false;
    }
    return true;
}

// The prefix and six random letters.
// "." + name + marker, the name cut short where the whole temporary name
// would pass the file system's limit for one name.
QByteArray temporaryPrefix(const QByteArray &targetName)
{
    const qsizetype room = kNameMax - 1 - kMarker.size() - kRandomLength;
    return "." + targetName.left(room) + kMarker.toByteArray();
}

QByteArray temporaryName(const QByteArray &targetName)
{
    QByteArray name = temporaryPrefix(targetName);
    for (qsizetype i = 0; i < kRandomLength; ++i)
        name += kRandomLetters[QRandomGenerator::global()->bounded(int(sizeof kRandomLetters) - 1)];
    return name;
}

// Makes a rename in the folder survive a power cut, not only a crash. Some
// file systems cannot sync a folder; the rename has happened all the same.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

SafeFileWriter::SafeFileWriter(QString filePath) : m_filePath(std::move(filePath))
{
}

SafeFileWriter::~SafeFileWriter()
{
    discard();
}

bool SafeFileWriter::open()
{
    discard();
    m_error.clear();
    const QFileInfo target(m_filePath);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray targetName = QFile::encodeName(target.fileName());
    if (targetName.isEmpty())
        return fail(QStringLiteral("No file was named."));
    // A save of this file that was killed left its temporary here. For the
    // program folder start-up clears them all; a folder the user chose for a
    // log is cleared when the log is next saved there.
    removeTemporaries(folder, temporaryPrefix(targetName));
    // 0666 lets the umask decide, as for any new file; an existing file
    // keeps its permissions below.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray path = folder + '/' + temporaryName(targetName);
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_temporaryPath = QFile::decodeName(path);
        else if (errno != EEXIST)
            return fail(systemError(errno));
    }
    if (m_fd < 0)
        return fail(QStringLiteral("No free name for a temporary file."));
    struct stat old {};
    if (::lstat(QFile::encodeName(m_filePath).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool SafeFileWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(QStringLiteral("The file is not open.")) : false;
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, next, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const QString reason = written < 0 ? systemError(errno)
                                               : QStringLiteral("Only part of the file could be "
                                                                "written.");
            discard();
            return fail(reason);
        }
        next += written;
        left -= written;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(QStringLiteral("The file is not open.")) : false;
    // The bytes reach the disk before the name does: after a power cut the
    // target holds the old content or the whole new one.
    if (::fsync(m_fd) != 0) {
        const int error = errno;
        discard();
        return fail(systemError(error));
    }
    ::close(m_fd);
    m_fd = -1;
    const QByteArray from = QFile::encodeName(m_temporaryPath);
    const QByteArray to = QFile::encodeName(m_filePath);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        discard();
        return fail(systemError(error));
    }
    m_temporaryPath.clear();
    syncFolder(QFile::encodeName(QFileInfo(m_filePath).absolutePath()));
    return true;
}

void SafeFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

bool SafeFileWriter::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool SafeFileWriter::replace(const QString &filePath, const QByteArray &bytes, QString *error)
{
    SafeFileWriter file(filePath);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool SafeFileWriter::isTemporaryName(QStringView fileName)
{
    return isTemporaryRawName(QFile::encodeName(fileName.toString()));
}

int SafeFileWriter::removeLeftovers(const QString &folder)
{
    return removeTemporaries(QFile::encodeName(folder), {});
}

// Removes the temporaries in the folder whose name begins with `prefix` (all
// of them when it is empty).
int SafeFileWriter::removeTemporaries(const QByteArray &folder, QByteArrayView prefix)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR *listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *item = ::readdir(listing)) {
        const QByteArrayView name(item->d_name, qsizetype(std::strlen(item->d_name)));
        if (!name.startsWith(prefix) || !isTemporaryRawName(name))
            continue;
        // A folder, a link or a device that happens to carry such a name is
        // not ours: only a regular file is removed.
        struct stat status {};
        if (::fstatat(folderFd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && ::unlinkat(folderFd, item->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace brindle
