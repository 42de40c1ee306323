/*
 * Reads, writes and checks the text that lists the files of a set. parse() takes three heading
 * lines and then one entry a line, and gives up at the first bad one, so a caller gets a whole
 * manifest or none. Every path passes isSafePath() before it enters the list, which the installer
 * relies on when it builds paths from entries. text() writes the form that parse() reads back, and
 * the SHA-256 helpers give raw digests to compare with an entry's hash.
 */
#include "update/set_manifest.h"

#include "update/sha256_digest.h"

#include <QFile>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brindle {

namespace {

constexpr QByteArrayView kFirstLine = "brindle-set 1";

std::optional<qint64> numberAfter(QByteArrayView line, QByteArrayView name)
{
    // Needs the name, one blank and at least one more character. For "serial 42" the name is 6
    // long, the blank stands at 6 and the number starts at 7; "serial " with nothing behind it is
    // refused.
    if (!line.startsWith(name) || line.size() <= name.size() + 1 || line.at(name.size()) != ' ')
        return std::nullopt;
    bool ok = false;
    const qint64 value = line.sliced(name.size() + 1).toByteArray().toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

bool isLowerHex(QByteArrayView text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::optional<SetEntry> parseEntry(QByteArrayView line, QString *error)
{
    const qsizetype firstBlank = line.indexOf(' ');
    const qsizetype secondBlank = firstBlank < 0 ? -1 : line.indexOf(' ', firstBlank + 1);
    // The first blank must stand right after 64 digits. They are checked beforehand because
    // fromHex() skips characters that are not hex digits and would quietly give a shorter hash.
    if (firstBlank != 64 || secondBlank < 0 || !isLowerHex(line.first(64))) {
        *error = QObject::tr("a line is not \"<sha256> <size> <path>\"");
        return std::nullopt;
    }
    SetEntry entry;
    bool ok = false;
    // The size lies between the two blanks: with "1200" the second blank is at 69, so 4 characters
    // are read from 65 and the path starts at 70.
    entry.size = line.sliced(65, secondBlank - 65).toByteArray().toLongLong(&ok);
    entry.sha256 = QByteArray::fromHex(line.first(64).toByteArray());
    // Everything after the second blank is the path, so it may contain blanks itself. It is set
    // before the size is judged because that error names it.
    entry.path = QString::fromUtf8(line.sliced(secondBlank + 1));
    if (!ok || entry.size < 0) {
        *error = QObject::tr("the size of %1 is not a number").arg(entry.path);
        return std::nullopt;
    }
    if (!SetManifest::isSafePath(entry.path)) {
        *error = QObject::tr("the path \"%1\" leads outside the program folder").arg(entry.path);
        return std::nullopt;
    }
    return entry;
}

} // namespace

QString SetManifest::fileName()
{
    return QStringLiteral("SetManifest.txt");
}

QString SetManifest::signatureFileName()
{
    return fileName() + QStringLiteral(".minisig");
}

std::optional<SetManifest> SetManifest::installedIn(const QString &programFolder)
{
    QFile file(programFolder + u'/' + fileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString ignored;
    // Reads one byte more than allowed, so that parse() sees an oversized file as too large
    // instead of accepting its cut-off beginning.
    return parse(file.read(kMaxTextBytes + 1), &ignored);
}

std::optional<SetManifest> SetManifest::parse(QByteArrayView text, QString *error)
{
    if (text.size() > kMaxTextBytes) {
        *error = QObject::tr("the manifest is larger than any set's");
        return std::nullopt;
    }
    QList<QByteArrayView> lines;
    // Splits without copying; the views point into the caller's text. A line feed at the very end
    // adds no empty line: "a\nb\n" gives two lines, as "a\nb" does.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3 || lines.at(0) != kFirstLine) {
        *error = QObject::tr("it is not a set manifest (\"%1\" first)")
                     .arg(QString::fromLatin1(kFirstLine));
        return std::nullopt;
    }
    const std::optional<qint64> serial = numberAfter(lines.at(1), "serial");
    const std::optional<qint64> time = numberAfter(lines.at(2), "time");
    if (!serial || !time) {
        *error = QObject::tr("the manifest's serial or time is missing");
        return std::nullopt;
    }
    SetManifest manifest;
    manifest.serial = *serial;
    manifest.signedAt = *time;
    QSet<QString> seen;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        // Blank lines are allowed among the entries, but not in the three heading lines.
        if (lines.at(i).isEmpty())
            continue;
        std::optional<SetEntry> entry = parseEntry(lines.at(i), error);
        if (!entry)
            return std::nullopt;
        // The count is tested before appending, so 4096 entries pass and the next one is refused.
        // A path named twice is refused because its two entries could ask for different contents
        // at one place.
        if (seen.contains(entry->path) || manifest.entries.size() >= kMaxEntries) {
            *error = QObject::tr("the manifest names %1 twice, or too many files").arg(entry->path);
            return std::nullopt;
        }
        seen.insert(entry->path);
        manifest.entries.append(*entry);
    }
    return manifest;
}

QByteArray SetManifest::text() const
{
    // install() stages this text as the installed manifest, so a change of format here needs the
    // same change in parse(), or installedIn() would no longer find a set.
    QByteArray text = kFirstLine.toByteArray() + '\n';
    text += "serial " + QByteArray::number(serial) + '\n';
    text += "time " + QByteArray::number(signedAt) + '\n';
    for (const SetEntry &entry : entries)
        text += entry.sha256.toHex() + ' ' + QByteArray::number(entry.size) + ' ' +
                entry.path.toUtf8() + '\n';
    return text;
}

QString SetManifest::trustedComment() const
{
    return QStringLiteral("timestamp:%1\tserial:%2\tfile:%3")
        .arg(signedAt)
        .arg(serial)
        .arg(fileName());
}

bool SetManifest::isSafePath(QStringView path)
{
    if (path.isEmpty() || path.size() > 1024 || path.startsWith(u'/'))
        return false;
    for (QChar c : path)
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // split() keeps empty pieces, so "a//b" and "a/" are refused for their empty name. A name that
    // merely contains dots, such as "a..b", is accepted.
    const QStringList names = path.toString().split(u'/');
    for (const QString &name : names)
        if (name.isEmpty() || name == u"." || name == u"..")
            return false;
    // The set's own record is written by the installer, never from a download.
    return names.first() != fileName() && names.first() != signatureFileName();
}

std::optional<QByteArray> SetManifest::sha256OfFile(const QString &path)
{
    // With O_NOFOLLOW the open fails when the last name is a link; links among the folders before
    // it are not covered by that flag.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    Sha256 digest;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), std::size_t(buffer.size()))) != 0) {
        // A read interrupted by a signal is made again; any other error gives nullopt, so the hash
        // of a half-read file is not returned.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        digest.add(QByteArrayView(buffer.constData(), got));
    }
    ::close(fd);
    return digest.result();
}

QByteArray SetManifest::sha256Of(QByteArrayView bytes)
{
    Sha256 digest;
    digest.add(bytes);
    return digest.result();
}

const SetEntry *SetManifest::entry(const QString &path) const
{
    // The pointer leads into this manifest's own list: it holds only while the manifest lives and
    // its entries are not changed.
    for (const SetEntry &candidate : entries)
        if (candidate.path == path)
            return &candidate;
    return nullptr;
}

} // namespace brindle
