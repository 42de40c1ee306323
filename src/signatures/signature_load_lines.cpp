/*
 * Turns the outcome of a load into sentences for the user. statusLines() puts a folder error
 * first, then goes through the lists in load order: a refused list gets its reason, a loaded one
 * with skipped lines gets their counts by fault, and a clean one gets no line.
 */
#include "signatures/signature_folder.h"

namespace brindle {

namespace {

// Each phrase follows a count, as in "1 with a bad size", so a new fault needs words that read
// well there.
QString faultWords(LineFault fault)
{
    switch (fault) {
    case LineFault::BadHash:
        return QStringLiteral("with a bad hash");
    case LineFault::BadSize:
        return QStringLiteral("with a bad size");
    case LineFault::NoName:
        return QStringLiteral("without a name");
    case LineFault::BadLayout:
        return QStringLiteral("not in the list's format");
    case LineFault::TooLong:
        return QStringLiteral("too long");
    case LineFault::EmptyContent:
        return QStringLiteral("that would match every empty file");
    }
    return {};
}

QString skippedLine(const ListLoad &list)
{
    QStringList reasons;
    // The enum's values serve as indexes from 0, so its order is also the order of the reasons.
    for (int fault = 0; fault < kLineFaultCount; ++fault) {
        if (const qint64 count = list.tally.count(LineFault(fault)))
            reasons.append(QString::number(count) + QLatin1Char(' ') +
                           faultWords(LineFault(fault)));
    }
    const qint64 skipped = list.tally.skipped();
    // One arg() call fills all four places in a single pass; chained calls would also replace a
    // "%2" that stands in a file name.
    return QStringLiteral("Hash list %1: %2 %3 skipped: %4.")
        .arg(list.fileName, QString::number(skipped),
             skipped == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             reasons.join(QStringLiteral(", ")));
}

QString refusalReason(const ListLoad &list)
{
    // The sizes in these texts are fixed words, to be changed along with kMaxListBytes and
    // kDefaultMemoryBudget.
    switch (list.outcome) {
    case ListLoad::Outcome::TooLarge:
        return QStringLiteral("it is larger than 512 MB");
    case ListLoad::Outcome::Unreadable:
        return QStringLiteral("it cannot be read (%1)").arg(list.error);
    case ListLoad::Outcome::NotRegularFile:
        return QStringLiteral("it is not a regular file");
    case ListLoad::Outcome::OverBudget:
        return QStringLiteral("the hash lists would need more than 512 MB of memory with it");
    case ListLoad::Outcome::Loaded:
        break;
    }
    return {};
}

} // namespace

QStringList SignatureLoad::statusLines() const
{
    QStringList lines;
    if (!folderError.isEmpty())
        lines.append(QStringLiteral("Hash lists not loaded: their folder cannot be read (%1).")
                         .arg(folderError));
    for (const ListLoad &list : lists) {
        if (list.outcome != ListLoad::Outcome::Loaded)
            lines.append(QStringLiteral("Hash list %1 not loaded: %2.")
                             .arg(list.fileName, refusalReason(list)));
        else if (list.tally.skipped() > 0)
            lines.append(skippedLine(list));
    }
    return lines;
}

} // namespace brindle
