#pragma once

#include "scan/content_tally.h"

#include <QString>

namespace brindle {

// The words and sound cues of the scans, as the user meets them.
namespace scan_texts {

inline QString scanningLine()
{
    return QStringLiteral("Scanning in progress...Please Wait..");
}
// The scan page's status line while a single-location scan searches.
inline QString scanningLabel()
{
    return QStringLiteral("Scanning in progress... Please Wait.");
}
inline QString completeLine()
{
    return QStringLiteral("Scanning Complete, Results are below");
}
inline QString interruptedLine()
{
    return QStringLiteral("Scanning Sequence Interupted.");
}
inline QString autoscanRefusal()
{
    return QStringLiteral("Autoscan  is already engaged, you must turn off autoscan before "
                          "running a single scan.");
}
inline QString ignoredLine(int ignoredCount)
{
    return QString::number(ignoredCount) +
           QStringLiteral(" Detected File(s) found is on your ignore list and has been removed "
                          "from your search results.");
}
// The count under the report, also added to the status box.
inline QString detectedCountLine(qsizetype count)
{
    return QStringLiteral("Number of Detected Files Found: ") + QString::number(count);
}
// What the content checks could not do, told after a scan's results.
inline QString notCheckedLine(qint64 count, const QString &example)
{
    return QString::number(count) +
           QStringLiteral(" file(s) could not be checked: they kept changing while they were "
                          "read, for example ") +
           example;
}
inline QString passedOverLine(qint64 count)
{
    return QString::number(count) +
           QStringLiteral(" file(s) were checked by name only: larger than %1 GiB, mostly "
                          "holes, or past the scan's reading limit")
               .arg(ContentTally::kFileBytesLimit >> 30);
}
// An archive the scan did not look inside in full, and why.
inline QString notLookedInsideLine(const QString &archive, const QString &reason)
{
    return archive + QStringLiteral(" not looked inside in full: ") + reason;
}
inline QString moreNotLookedInsideLine(qint64 count)
{
    return QString::number(count) +
           QStringLiteral(" more archive(s) not looked inside in full, not listed here");
}
inline QString budgetReachedLine()
{
    return QStringLiteral("The content check read its limit of %1 GiB in this scan; the files "
                          "after that were checked by name only.")
        .arg(ContentTally::kScanBytesBudget >> 30);
}
// Told once at the end of a scan that could not read some of its folders.
inline QString unreadableFoldersLine(qint64 count, const QString &firstFolder)
{
    if (count == 1)
        return QStringLiteral("1 folder could not be read: ") + firstFolder;
    return QString::number(count) + QStringLiteral(" folders could not be read, for example ") +
           firstFolder;
}
inline QString beginningCue()
{
    return QStringLiteral("BeginningScan.WAV");
}
inline QString attentionCue()
{
    return QStringLiteral("Attnetion.WAV");
}

} // namespace scan_texts

} // namespace brindle
