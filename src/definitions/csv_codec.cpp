#include "definitions/csv_codec.h"

#include <QStringDecoder>

namespace brindle {

namespace {

bool fail(QString *error, int line, const char *what)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
    return false;
}

} // namespace

bool CsvCodec::parse(const QByteArray &bytes, QList<QStringList> &records, QString *error)
{
    records.clear();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(error, 1, "the file is not UTF-8 text");
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);

    QStringList record;
    QString field;
    bool inQuotes = false;
    bool fieldWasQuoted = false;
    int line = 1;
    const qsizetype n = text.size();
    auto endRecord = [&] {
        record.append(field);
        records.append(record);
        record.clear();
        field.clear();
        fieldWasQuoted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || fieldWasQuoted)
                return fail(error, line, "a quote inside an unquoted field");
            inQuotes = true;
            fieldWasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
            fieldWasQuoted = false;
        } else if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            // the LF ends the record
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
        } else {
            if (fieldWasQuoted)
                return fail(error, line, "text after a closing quote");
            field.append(c);
        }
    }
    if (inQuotes)
        return fail(error, line, "a quoted field is not closed");
    if (!field.isEmpty() || !record.isEmpty() || fieldWasQuoted)
        endRecord();
    return true;
}

QByteArray CsvCodec::formatRecord(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(QLatin1Char(','));
        const QString &field = fields.at(i);
        const bool needsQuotes =
            field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
            field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
            field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
        if (needsQuotes) {
            QString escaped = field;
            escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
        } else {
            line.append(field);
        }
    }
    line.append(QStringLiteral("\r\n"));
    return line.toUtf8();
}

} // namespace brindle
