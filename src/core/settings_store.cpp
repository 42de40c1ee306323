#include "core/settings_store.h"

#include "core/program_file.h"
#include "platform/path_text.h"
#include "platform/safe_file_writer.h"

#include <QFile>

namespace brindle {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool isBlank(QChar c)
{
    return c.isSpace() && !isLineEnd(c);
}

// Decodes a settings file. NUL characters are dropped: a file cut short by a
// crash on some file systems ends in a run of zero bytes, and no setting ever
// holds one.
QString decode(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.remove(QChar(0));
    return text;
}

// The same for a file of paths, whose bytes that are not UTF-8 are kept.
QString decodePaths(const QByteArray &bytes)
{
    QString text = path_text::fromBytes(bytes);
    text.remove(QChar(0));
    return text;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray pathBytes(const QString &text)
{
    return path_text::toBytes(text);
}

// A value can be stored only when it reads back the same.
bool fitsValueFile(const QString &value)
{
    return !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r')) &&
           !value.contains(QLatin1Char('\n'));
}

bool fitsListLine(const QString &line)
{
    return !line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n'));
}

QByteArray quotedLine(const QString &value)
{
    return '"' + value.toUtf8() + '"' + kLineEnd;
}

} // namespace

SettingsStore::SettingsStore(QString programFolder, QObject *parent)
    : QObject(parent), m_programFolder(std::move(programFolder))
{
}

const QString &SettingsStore::programFolder() const
{
    return m_programFolder;
}

QString SettingsStore::filePath(const QString &fileName) const
{
    return ProgramFile::resolve(m_programFolder, fileName);
}

QByteArray SettingsStore::readAll(const QString &fileName) const
{
    QFile file(filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList SettingsStore::parseValues(const QByteArray &bytes)
{
    return valuesOf(decode(bytes));
}

QStringList SettingsStore::valuesOf(const QString &text)
{
    const qsizetype size = text.size();
    QStringList values;
    qsizetype pos = 0;
    while (pos < size) {
        while (pos < size && isBlank(text.at(pos)))
            ++pos;
        if (pos < size && text.at(pos) == QLatin1Char('"')) {
            // A quoted value ends at the next quote; a damaged file whose quote is
            // never closed ends the value at the line end instead.
            const qsizetype start = pos + 1;
            qsizetype end = start;
            while (end < size && text.at(end) != QLatin1Char('"') && !isLineEnd(text.at(end)))
                ++end;
            values.append(text.mid(start, end - start));
            pos = end < size && text.at(end) == QLatin1Char('"') ? end + 1 : end;
            // Anything between the closing quote and the separator is not part of it.
            while (pos < size && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
        } else {
            // Blanks only, or nothing at all before the separator (a blank line,
            // two commas in a row), is an empty value.
            const qsizetype start = pos;
            while (pos < size && text.at(pos) != QLatin1Char(',') && !isLineEnd(text.at(pos)))
                ++pos;
            values.append(text.mid(start, pos - start).trimmed());
        }
        if (pos == size)
            break;
        // Step over one separator: a comma, CR LF, LF or a lone CR. The line end
        // of the last line ends its value; a comma at the very end is followed
        // by one more, empty value.
        const QChar separator = text.at(pos);
        const bool crLf = separator == QLatin1Char('\r') && pos + 1 < size &&
                          text.at(pos + 1) == QLatin1Char('\n');
        pos += crLf ? 2 : 1;
        if (separator == QLatin1Char(',') && pos == size)
            values.append(QString());
    }
    return values;
}

QStringList SettingsStore::parseList(const QByteArray &bytes)
{
    return entriesOf(decode(bytes));
}

QStringList SettingsStore::entriesOf(const QString &text)
{
    const qsizetype size = text.size();
    QStringList entries;
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < size; ++pos) {
        const QChar c = text.at(pos);
        if (!isLineEnd(c))
            continue;
        entries.append(text.mid(start, pos - start));
        if (c == QLatin1Char('\r') && pos + 1 < size && text.at(pos + 1) == QLatin1Char('\n'))
            ++pos;
        start = pos + 1;
    }
    if (start < size)
        entries.append(text.mid(start));
    return entries;
}

std::optional<QString> SettingsStore::readValue(const QString &fileName) const
{
    const QStringList values = parseValues(readAll(fileName));
    if (values.isEmpty())
        return std::nullopt;
    return values.constLast();
}

void SettingsStore::readValueInto(const QString &fileName, QString &target) const
{
    if (std::optional<QString> value = readValue(fileName))
        target = *std::move(value);
}

bool SettingsStore::writeValue(const QString &fileName, const QString &value)
{
    if (!fitsValueFile(value))
        return refuse(fileName, tr("The value holds a double quote or a line break, which a "
                                   "settings file cannot store."));
    return replaceFile(fileName, quotedLine(value));
}

bool SettingsStore::appendValue(const QString &fileName, const QString &value)
{
    if (!fitsValueFile(value))
        return refuse(fileName, tr("The value holds a double quote or a line break, which a "
                                   "settings file cannot store."));
    // The old content and the new line are written together through a
    // temporary file, like every other write: an append cut short by a full
    // disk would otherwise leave half a value as the file's last one.
    QByteArray bytes = readAll(fileName);
    // A last line without its line end would swallow the new value.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += kLineEnd;
    bytes += quotedLine(value);
    return replaceFile(fileName, bytes);
}

QStringList SettingsStore::readList(const QString &fileName) const
{
    return parseList(readAll(fileName));
}

bool SettingsStore::writeList(const QString &fileName, const QStringList &entries)
{
    return writeListBytes(fileName, entries, utf8);
}

bool SettingsStore::writeListBytes(const QString &fileName, const QStringList &entries,
                                   QByteArray (*encode)(const QString &))
{
    QByteArray bytes;
    for (const QString &entry : entries) {
        if (!fitsListLine(entry))
            return refuse(fileName, tr("An entry holds a line break, which a list file cannot "
                                       "store."));
        bytes += encode(entry) + kLineEnd;
    }
    return replaceFile(fileName, bytes);
}

QStringList SettingsStore::read(const SettingKey<PathList> &key) const
{
    return entriesOf(decodePaths(readAll(key.name())));
}

bool SettingsStore::write(const SettingKey<PathList> &key, const QStringList &entries)
{
    return writeListBytes(key.name(), entries, pathBytes);
}

void SettingsStore::read(const SettingKey<PathValue> &key, QString &target) const
{
    const QStringList values = valuesOf(decodePaths(readAll(key.name())));
    if (!values.isEmpty())
        target = values.constLast();
}

bool SettingsStore::write(const SettingKey<PathValue> &key, const QString &path)
{
    if (!fitsValueFile(path))
        return refuse(key.name(), tr("The value holds a double quote or a line break, which a "
                                     "settings file cannot store."));
    return replaceFile(key.name(), '"' + path_text::toBytes(path) + '"' + kLineEnd);
}

bool SettingsStore::writePlainLine(const QString &fileName, const QString &line)
{
    if (!fitsListLine(line))
        return refuse(fileName, tr("The line holds a line break."));
    return replaceFile(fileName, line.toUtf8() + kLineEnd);
}

bool SettingsStore::replaceFile(const QString &fileName, const QByteArray &bytes)
{
    const QString path = filePath(fileName);
    QString error;
    if (SafeFileWriter::replace(path, bytes, &error))
        return true;
    Q_EMIT writeFailed(path, error);
    return false;
}

bool SettingsStore::refuse(const QString &fileName, const QString &reason)
{
    Q_EMIT writeFailed(filePath(fileName), reason);
    return false;
}

} // namespace brindle
