#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace brindle {

// The fields of a signature's trusted comment in the form minisign writes
// by default: tab-separated "name:value" fields, "timestamp:1798970225",
// "file:DatabaseMain12.mdb" (and "hashed" for the default kind). Other
// fields and free text may stand beside them.
//
// A signature alone says only that the publisher once signed these bytes.
// The two fields say which file they were meant as, and when: with them a
// file signed as another one, or an older database served again, is refused.
struct TrustedComment {
    std::optional<qint64> timestamp; // seconds since 1970, UTC
    QString file;                    // empty when the comment names none
    std::optional<qint64> serial;    // "serial:N", the number of a signed set

    static TrustedComment parse(const QString &text);

    // Why a file signed with this comment may not be installed as `fileName`
    // over one signed at `installedTimestamp`; empty when it may. The reason
    // reads as the end of a sentence about the file.
    QString refusalFor(const QString &fileName, std::optional<qint64> installedTimestamp) const;

    static QString timeText(qint64 timestamp);
};

} // namespace brindle
