#include "hash_command.h"

#include "archive/archive_walk.h"
#include "signatures/content_hasher.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>

namespace brindle {

namespace {

QString whyNotHashed(ContentHasher::Outcome outcome)
{
    switch (outcome) {
    case ContentHasher::Outcome::Vanished:
        return QStringLiteral("it is gone");
    case ContentHasher::Outcome::NotRegularFile:
        return QStringLiteral("it is not a regular file");
    case ContentHasher::Outcome::NotTheFileSeen:
    case ContentHasher::Outcome::Changed:
        return QStringLiteral("it changed while it was read");
    case ContentHasher::Outcome::MostlyHoles: // never asked for here
    case ContentHasher::Outcome::Unreadable:
    case ContentHasher::Outcome::Stopped:
    case ContentHasher::Outcome::Hashed:
        break;
    }
    return QStringLiteral("it cannot be read");
}

// A name as a list line can hold it: a colon would end the name field and a
// line end the line, so they, and other control characters, become "_".
QByteArray listName(QByteArray name)
{
    for (char &c : name) {
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    return name;
}

bool writeLine(const QByteArray &hexDigest, quint64 size, const QByteArray &name)
{
    const QByteArray line =
        hexDigest + ':' + QByteArray::number(size) + ':' + listName(name) + '\n';
    return std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout) ==
           std::size_t(line.size());
}

bool hashOne(const QString &path)
{
    // A link named on the command line stands for what it leads to, as it
    // does for sha256sum; the file itself is then opened without following.
    const QString target = QFileInfo(path).canonicalFilePath();
    const ContentHasher::Result result =
        target.isEmpty() ? ContentHasher::Result{}
                         : ContentHasher::hash(AT_FDCWD, QFile::encodeName(target).constData(),
                                               HashNeeds{true, false});
    QString problem;
    if (target.isEmpty())
        problem = QStringLiteral("it does not exist");
    else if (!result.hashed())
        problem = whyNotHashed(result.outcome);
    else if (result.size == 0)
        problem = QStringLiteral("it is empty, and an empty file makes no signature");
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "brindle-defs: %s: %s\n", QFile::encodeName(path).constData(),
                     problem.toLocal8Bit().constData());
        return false;
    }
    const QByteArray digest =
        QByteArray(reinterpret_cast<const char *>(result.digests.sha256.data()),
                   qsizetype(result.digests.sha256.size()))
            .toHex();
    return writeLine(digest, result.size, QFile::encodeName(QFileInfo(path).fileName()));
}

QByteArray sha256Hex(QByteArrayView content)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(content.data(), std::size_t(content.size()), digest, &length, EVP_sha256(),
                   nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex();
}

// One line for each member of the archive `path` that holds bytes; false
// when a line could not be written or the archive was not walked through
// whole (said on standard error). A file that is no archive gives its own.
bool hashMembers(const QString &path)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const int fd = target.isEmpty()
                       ? -1
                       : ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return hashOne(path);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const ArchiveKind kind =
        size > 0 ? archive_sniff::kindOfFile(fd, quint64(size)) : ArchiveKind::None;
    if (kind == ArchiveKind::None) {
        ::close(fd);
        return hashOne(path);
    }
    const std::atomic<bool> stop{false};
    bool written = true;
    ArchiveWalk walk(stop);
    const ArchiveWalkEnd end =
        walk.walkFile(fd, quint64(size), kind, target, [&](const ArchiveMember &member) {
            if (member.contentRead && !member.content.isEmpty())
                written = writeLine(sha256Hex(member.content), quint64(member.content.size()),
                                    member.bareName()) &&
                          written;
            return true;
        });
    ::close(fd);
    if (end.shortfall != ArchiveShortfall::None) {
        std::fprintf(stderr, "brindle-defs: %s: not looked inside in full: %s\n",
                     QFile::encodeName(path).constData(),
                     shortfallReason(end.shortfall, QFile::decodeName(end.shortfallMember))
                         .toLocal8Bit()
                         .constData());
        return false;
    }
    return written;
}

} // namespace

int hashFiles(const QStringList &paths, bool members)
{
    bool allHashed = true;
    for (const QString &path : paths)
        allHashed = (members ? hashMembers(path) : hashOne(path)) && allHashed;
    if (std::fflush(stdout) != 0)
        allHashed = false;
    return allHashed ? 0 : 1;
}

} // namespace brindle
