#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace brindle {

// What the quarantine knows of one kept file, stored beside it as JSON. The
// original path is kept as its raw bytes (base64), since a file name need not
// be UTF-8; `key` undoes the transformation of the kept bytes.
struct QuarantineRecord {
    QString id; // also the kept file's name, before its extension
    QByteArray originalPath;
    quint32 mode = 0; // permission bits, setuid and sticky bits included
    quint32 owner = 0;
    quint32 group = 0;
    qint64 accessedNs = 0; // since the epoch
    qint64 modifiedNs = 0;
    qint64 size = 0;
    QByteArray sha256; // of the original bytes, raw; empty until the kept copy is whole
    QString detection; // how it was detected, in the words of the removal
    QDateTime keptAt;  // UTC
    QByteArray key;

    bool isComplete() const { return !sha256.isEmpty(); }

    QByteArray toJson() const;
    // False (and *error) for bytes that are not a record.
    static bool fromJson(const QByteArray &json, QuarantineRecord *record,
                         QString *error = nullptr);
};

} // namespace brindle
