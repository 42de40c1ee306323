/*
 * Splits a signature's trusted comment into its known fields and decides from them whether a file
 * may be installed. parse() never fails: what it cannot use stays unset, and refusalFor() turns a
 * missing name or time into a refusal.
 */
#include "update/trusted_comment.h"

#include <QObject>
#include <QStringList>
#include <QTimeZone>

namespace brindle {

TrustedComment TrustedComment::parse(const QString &text)
{
    TrustedComment comment;
    for (const QString &field : text.split(u'\t')) {
        if (field.startsWith(u"timestamp:")) {
            bool ok = false;
            const qint64 seconds = field.mid(10).toLongLong(&ok);
            // A negative or unreadable number counts as no time at all. When a field occurs twice,
            // the last usable one stands.
            if (ok && seconds >= 0)
                comment.timestamp = seconds;
        } else if (field.startsWith(u"serial:")) {
            bool ok = false;
            const qint64 number = field.mid(7).toLongLong(&ok);
            if (ok && number >= 0)
                comment.serial = number;
        } else if (field.startsWith(u"file:")) {
            comment.file = field.mid(5);
        }
    }
    return comment;
}

QString TrustedComment::refusalFor(const QString &fileName,
                                   std::optional<qint64> installedTimestamp) const
{
    // The name must match exactly, including case.
    if (file != fileName)
        return file.isEmpty()
                   ? QObject::tr("its signature's trusted comment does not name the file "
                                 "(file:%1)")
                         .arg(fileName)
                   : QObject::tr("its signature was made for the file \"%1\", not for %2")
                         .arg(file, fileName);
    if (!timestamp)
        return QObject::tr("its signature's trusted comment carries no time of signing "
                           "(timestamp:...)");
    // Only a strictly older time is refused: with 200 installed, 199 is turned away and 200 may be
    // installed again. With no installed time, any time passes.
    if (installedTimestamp && *timestamp < *installedTimestamp)
        return QObject::tr("it was signed on %1, before the installed definitions (signed on "
                           "%2): older definitions are never installed again")
            .arg(timeText(*timestamp), timeText(*installedTimestamp));
    return {};
}

QString TrustedComment::timeText(qint64 timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

} // namespace brindle
