#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brindle {

// RFC 4180 comma-separated values in UTF-8: fields may be quoted, a quote
// inside a quoted field is doubled, quoted fields may hold commas and line
// breaks; records end with CR LF or LF.
class CsvCodec {
public:
    // False, with *error naming the line, for a stray quote or unclosed field
    // or text that is not UTF-8.
    static bool parse(const QByteArray &text, QList<QStringList> &records,
                      QString *error = nullptr);
    // One record with CR LF; fields are quoted only when they need it.
    static QByteArray formatRecord(const QStringList &fields);
};

} // namespace brindle
