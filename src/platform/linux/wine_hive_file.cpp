#include "platform/linux/wine_hive_file.h"

#include "platform/safe_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace brindle {

namespace {

const QByteArray kSignature = QByteArrayLiteral("WINE REGISTRY Version 2");
const QByteArray kRelativeTo = QByteArrayLiteral(";; All keys relative to ");

// Lines are read in pieces of at most this size. Section lines are far
// shorter; a longer line is a value (kept or dropped whole) or damage.
constexpr qint64 kPieceSize = 64 * 1024;
// Output is gathered and written in blocks of about this size.
constexpr qsizetype kWriteBlock = 1024 * 1024;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// The character of a one-letter escape, or 0 for a letter that is not one.
char16_t letterEscape(char c)
{
    switch (c) {
    case 'a':
        return u'\a';
    case 'b':
        return u'\b';
    case 'e':
        return u'\x1b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    case 'v':
        return u'\v';
    default:
        return 0;
    }
}

// Undoes the escapes of a name or path written by Wine, from `text` up to
// the unescaped `end` character (or the line's end when `end` is 0). Raw
// bytes are UTF-8. Nothing when `end` is missing or the text holds a NUL.
std::optional<QString> unescape(QByteArrayView text, char end)
{
    QString out;
    QByteArray raw;
    auto flushRaw = [&] {
        out += QString::fromUtf8(raw);
        raw.clear();
    };
    auto appendUnit = [&](char16_t unit) {
        flushRaw();
        out += QChar(unit);
    };
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        const char c = text[i];
        if (c == end && end != 0) {
            flushRaw();
            return out;
        }
        if (c == '\0' || c == '\n' || c == '\r')
            break;
        ++i;
        if (c != '\\') {
            raw.append(c);
            continue;
        }
        if (i >= size)
            return std::nullopt;
        const char e = text[i];
        if (const char16_t letter = letterEscape(e)) {
            appendUnit(letter);
            ++i;
        } else if (e == 'x') {
            ++i;
            char16_t hex = u'x'; // "\x" without digits stands for itself
            if (i < size && isHexDigit(text[i])) {
                hex = 0;
                for (int digits = 0; digits < 4 && i < size && isHexDigit(text[i]); ++digits, ++i)
                    hex = char16_t(hex * 16 + hexValue(text[i]));
            }
            appendUnit(hex);
        } else if (e >= '0' && e <= '7') {
            char16_t octal = 0;
            for (int digits = 0; digits < 3 && i < size && text[i] >= '0' && text[i] <= '7';
                 ++digits, ++i)
                octal = char16_t(octal * 8 + (text[i] - '0'));
            appendUnit(octal);
        } else {
            raw.append(e); // \\, \], \" and any other: the character itself
            ++i;
        }
    }
    if (end != 0)
        return std::nullopt;
    flushRaw();
    return out;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// The file read a piece at a time, knowing where lines start and which
// lines continue a value (hex data ends a line with a backslash when it
// goes on in the next).
class PieceReader {
public:
    explicit PieceReader(QFile &file) : m_file(file), m_buffer(kPieceSize, Qt::Uninitialized) {}

    bool next()
    {
        const qint64 count = m_file.readLine(m_buffer.data(), m_buffer.size());
        if (count <= 0)
            return false;
        m_total += count;
        const bool previousContinues = m_valueGoesOn;
        m_startsLine = m_endedLine;
        m_piece = QByteArrayView(m_buffer.constData(), count);
        m_endedLine = m_piece.endsWith('\n');
        if (m_startsLine) {
            m_inContinuation = previousContinues;
            m_lineIsValue = m_inContinuation || m_piece.startsWith('"') || m_piece.startsWith('@');
        }
        if (m_endedLine || m_file.atEnd())
            m_valueGoesOn = m_lineIsValue && withoutLineEnd(m_piece).endsWith('\\');
        return true;
    }

    QByteArrayView piece() const { return m_piece; }
    bool startsLine() const { return m_startsLine; }
    bool wholeLine() const { return m_startsLine && (m_endedLine || m_file.atEnd()); }
    // A line that opens a section: it starts with '[' and does not carry on a value.
    bool opensSection() const
    {
        return m_startsLine && !m_inContinuation && m_piece.startsWith('[');
    }
    qint64 bytesRead() const { return m_total; }
    bool isBlankLine() const
    {
        return wholeLine() && !m_inContinuation && withoutLineEnd(m_piece).isEmpty();
    }

private:
    QFile &m_file;
    QByteArray m_buffer;
    QByteArrayView m_piece;
    qint64 m_total = 0;
    bool m_startsLine = true;
    bool m_endedLine = true;
    bool m_inContinuation = false;
    bool m_lineIsValue = false;
    bool m_valueGoesOn = false;
};

// Opens a hive for reading; a message for the status box when it cannot.
QString openHive(QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("%1 does not exist.").arg(file.fileName());
    if (!info.isFile())
        return QStringLiteral("%1 is not a regular file.").arg(file.fileName());
    if (info.size() > WineHiveFile::maxFileSize)
        return QStringLiteral("%1 is too large for a registry file (%2 MB).")
            .arg(file.fileName())
            .arg(info.size() / (1024 * 1024));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(file.fileName(), file.errorString());
    return {};
}

QString notAHive(const QFile &file)
{
    return QStringLiteral("%1 is not a Wine registry file.").arg(file.fileName());
}

bool startsWithPath(const QStringList &path, const QStringList &prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (path[i].compare(prefix[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<QStringList> WineHiveFile::sectionPath(QByteArrayView line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    const std::optional<QString> path = unescape(line.sliced(1), ']');
    if (!path)
        return std::nullopt;
    if (path->isEmpty())
        return QStringList();
    const QStringList names = path->split(u'\\');
    for (const QString &name : names) {
        if (name.isEmpty())
            return std::nullopt;
    }
    return names;
}

std::optional<QString> WineHiveFile::relativeToKey(QByteArrayView line)
{
    if (!line.startsWith(kRelativeTo))
        return std::nullopt;
    const std::optional<QString> path =
        unescape(withoutLineEnd(line.sliced(kRelativeTo.size())), 0);
    if (!path)
        return std::nullopt;
    const QStringList names = path->split(u'\\', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return std::nullopt;
    return names.last();
}

WineHiveFile::SubKeyListing WineHiveFile::readSubKeys(const QString &filePath,
                                                      const std::atomic_bool *cancel)
{
    SubKeyListing listing;
    QFile file(filePath);
    listing.problem = openHive(file);
    if (!listing.problem.isEmpty())
        return listing;

    PieceReader reader(file);
    if (!reader.next() || !reader.piece().startsWith(kSignature)) {
        listing.problem = notAHive(file);
        return listing;
    }
    QSet<QString> seen;
    qint64 pieces = 0;
    while (reader.next()) {
        if (cancel && (++pieces & 0xfff) == 0 && cancel->load()) {
            listing.problem = QStringLiteral("The reading of %1 was stopped.").arg(filePath);
            return listing;
        }
        if (reader.bytesRead() > maxFileSize) {
            listing.problem = QStringLiteral("%1 is too large for a registry file.").arg(filePath);
            return listing;
        }
        if (listing.relativeTo.isEmpty() && reader.wholeLine()) {
            if (const std::optional<QString> base = relativeToKey(reader.piece()))
                listing.relativeTo = *base;
        }
        if (!reader.opensSection())
            continue;
        const std::optional<QStringList> path =
            reader.wholeLine() ? sectionPath(reader.piece()) : std::nullopt;
        if (!path) {
            ++listing.damagedLines;
            continue;
        }
        if (path->isEmpty())
            continue; // the base key's own section
        const QString &name = path->first();
        const QString folded = name.toLower();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            listing.subKeys.append(name);
        }
    }
    if (file.error() != QFileDevice::NoError) {
        listing.problem = QStringLiteral("%1 cannot be read: %2").arg(filePath, file.errorString());
        return listing;
    }
    listing.ok = true;
    return listing;
}

WineHiveFile::RemovalOutcome WineHiveFile::removeKey(const QString &filePath,
                                                     const QStringList &keyPath)
{
    RemovalOutcome outcome;
    if (keyPath.isEmpty()) {
        outcome.problem = QStringLiteral("No key was named.");
        return outcome;
    }
    QFile in(filePath);
    outcome.problem = openHive(in);
    if (!outcome.problem.isEmpty())
        return outcome;
    SafeFileWriter out(filePath);
    if (!out.open()) {
        outcome.problem =
            QStringLiteral("%1 cannot be written: %2").arg(filePath, out.errorString());
        return outcome;
    }

    QByteArray pending;
    pending.reserve(kWriteBlock + kPieceSize);
    auto writePending = [&] {
        const bool written = out.write(pending);
        pending.clear();
        return written;
    };

    PieceReader reader(in);
    if (!reader.next() || !reader.piece().startsWith(kSignature)) {
        outcome.problem = notAHive(in);
        return outcome; // `out` drops its temporary file
    }
    pending.append(reader.piece());
    // A key's section begins with the blank line that parts it from the one
    // before: blank lines wait until the line after them shows whether they
    // go with a removed section or a kept one.
    QByteArray heldBlankLines;
    bool dropping = false;
    bool found = false;
    bool writeFailed = false;
    while (!writeFailed && reader.next()) {
        if (reader.bytesRead() > maxFileSize) {
            outcome.problem = QStringLiteral("%1 is too large for a registry file.").arg(filePath);
            return outcome;
        }
        if (reader.isBlankLine()) {
            heldBlankLines.append(reader.piece());
            continue;
        }
        if (reader.opensSection()) {
            // A section line that cannot be read ends the key being dropped and
            // is kept, so that damage never widens a deletion.
            const std::optional<QStringList> path =
                reader.wholeLine() ? sectionPath(reader.piece()) : std::nullopt;
            dropping = path && startsWithPath(*path, keyPath);
            found = found || dropping;
        }
        if (!dropping) {
            pending.append(heldBlankLines);
            pending.append(reader.piece());
        }
        heldBlankLines.clear();
        if (pending.size() >= kWriteBlock)
            writeFailed = !writePending();
    }
    if (!dropping)
        pending.append(heldBlankLines);
    if (in.error() != QFileDevice::NoError) {
        outcome.problem = QStringLiteral("%1 cannot be read: %2").arg(filePath, in.errorString());
        return outcome;
    }
    if (!found) {
        outcome.result = Removal::NotFound;
        outcome.problem.clear();
        return outcome;
    }
    if (writeFailed || !writePending() || !out.commit()) {
        outcome.problem =
            QStringLiteral("%1 cannot be written: %2").arg(filePath, out.errorString());
        return outcome;
    }
    outcome.result = Removal::Removed;
    return outcome;
}

} // namespace brindle
