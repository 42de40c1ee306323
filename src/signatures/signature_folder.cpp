#include "signatures/signature_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace brindle {

namespace {

constexpr qsizetype kReadBytes = qsizetype(1) << 20;

using LoadOutcome = ListLoad::Outcome;

// The list files of the folder in name order, hidden ones left out; special
// files and dangling links are listed too, so that they can be refused aloud.
QStringList listFileNames(const QString &folder)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        if (hashListFormatOf(name))
            names.append(name);
    }
    return names;
}

ListLoad refused(const QString &name, LoadOutcome outcome, const QString &error = {})
{
    ListLoad load;
    load.fileName = name;
    load.outcome = outcome;
    load.error = error;
    return load;
}

// What a list's status says before it is read: nullopt when it may be read.
std::optional<ListLoad> refusalOf(const QString &name, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return refused(name, LoadOutcome::NotRegularFile);
    if (status.st_size > SignatureFolder::kMaxListBytes)
        return refused(name, LoadOutcome::TooLarge);
    return std::nullopt;
}

// Feeds the open list to the reader; the outcome of the reading.
LoadOutcome readList(int fd, HashListReader &reader, QString *error)
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(kReadBytes));
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), std::size_t(kReadBytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = qt_error_string(errno);
            return LoadOutcome::Unreadable;
        }
        if (got == 0)
            return reader.finish() ? LoadOutcome::Loaded : LoadOutcome::OverBudget;
        total += got;
        if (total > SignatureFolder::kMaxListBytes)
            return LoadOutcome::TooLarge; // it grew while it was read
        if (!reader.feed(QByteArrayView(buffer.get(), qsizetype(got))))
            return LoadOutcome::OverBudget;
    }
}

ListLoad loadList(const QString &folder, const QString &name, SignatureIndexBuilder &builder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return refused(name, LoadOutcome::Unreadable, qt_error_string(errno));
    if (auto refusal = refusalOf(name, status))
        return *refusal;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(name, LoadOutcome::Unreadable, qt_error_string(errno));
    std::optional<ListLoad> load;
    if (::fstat(fd, &status) != 0)
        load = refused(name, LoadOutcome::Unreadable, qt_error_string(errno));
    else
        load = refusalOf(name, status); // another file was put there meanwhile
    if (!load) {
        builder.beginList(name);
        HashListReader reader(*hashListFormatOf(name),
                              [&builder](const HashListLine &line) { return builder.add(line); });
        load = ListLoad{name, LoadOutcome::Loaded, QString(), {}};
        load->outcome = readList(fd, reader, &load->error);
        load->tally = reader.tally();
        if (load->outcome != LoadOutcome::Loaded)
            builder.abandonList();
    }
    ::close(fd);
    return *load;
}

} // namespace

QString SignatureFolder::folderName()
{
    return QStringLiteral("signatures");
}

QString SignatureFolder::pathIn(const QString &programFolder)
{
    return QDir(programFolder).filePath(folderName());
}

SignatureLoad SignatureFolder::load(const QString &folder, std::size_t memoryBudget)
{
    SignatureLoad result;
    SignatureIndexBuilder builder(memoryBudget);
    const QFileInfo info(folder);
    if (!info.exists()) {
        // No folder, no lists: the scans detect by name alone.
    } else if (!info.isDir()) {
        result.folderError = QStringLiteral("it is not a folder");
    } else if (::access(QFile::encodeName(folder).constData(), R_OK | X_OK) != 0) {
        result.folderError = qt_error_string(errno);
    } else {
        for (const QString &name : listFileNames(folder))
            result.lists.append(loadList(folder, name, builder));
    }
    result.index = builder.finish();
    return result;
}

QByteArray SignatureFolder::stamp(const QString &folder)
{
    // Who the folder is and whether it can be read, first: a folder made,
    // removed or closed to reading changes what a load says even without a
    // list to stamp. Not its times, which move with every file an editor
    // makes beside the lists.
    const QByteArray folderPath = QFile::encodeName(folder);
    struct stat status {};
    QByteArray stamp;
    if (::stat(folderPath.constData(), &status) == 0)
        stamp = QByteArray::number(quint64(status.st_dev)) + ' ' +
                QByteArray::number(quint64(status.st_ino)) + ' ' +
                QByteArray::number(quint64(status.st_mode)) + ' ' +
                QByteArray::number(::access(folderPath.constData(), R_OK | X_OK)) + '\n';
    for (const QString &name : listFileNames(folder)) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        stamp += name.toUtf8() + '\0' + fileStamp(path);
    }
    return stamp;
}

QByteArray SignatureFolder::fileStamp(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        status = {};
    return QByteArray::number(quint64(status.st_dev)) + ' ' +
           QByteArray::number(quint64(status.st_ino)) + ' ' +
           QByteArray::number(qint64(status.st_size)) + ' ' +
           QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(status.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qint64(status.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(status.st_ctim.tv_nsec)) + '\n';
}

} // namespace brindle
