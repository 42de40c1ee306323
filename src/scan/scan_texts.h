#pragma once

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
