#include "hash_command.h"

#include "signatures/content_hasher.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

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
QByteArray listName(const QString &path)
{
    QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    for (char &c : name) {
        if (c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    }
    return name;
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
    const QByteArray line =
        digest + ':' + QByteArray::number(result.size) + ':' + listName(path) + '\n';
    return std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout) ==
           std::size_t(line.size());
}

} // namespace

int hashFiles(const QStringList &paths)
{
    bool allHashed = true;
    for (const QString &path : paths)
        allHashed = hashOne(path) && allHashed;
    if (std::fflush(stdout) != 0)
        allHashed = false;
    return allHashed ? 0 : 1;
}

} // namespace brindle
