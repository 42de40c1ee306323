#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brindle {

struct Detection;

// What brindle-scan prints on standard output, one line at a time, each
// ending in a line feed.
namespace scan_output {

// A tab-separated row for each file the detection stands for (by name, every
// file of that name the scan found): file name, problem name, type,
// severity, description and, when asked for, the file's absolute path as a
// sixth column. Tabs and line breaks inside a field become blanks and every
// other control character "?"; the file name and the path keep every other
// byte as the file system spells it.
QByteArray detectionRow(const Detection &detection, bool withPath);

// A report field on one line: tabs and line breaks become blanks.
QString oneLineField(QString field);
// Text from outside (a file name, a list's name) as a terminal may be given
// it: every control character (C0, DEL, C1) becomes "?", so that none can
// move the cursor, clear the screen or retitle the window.
QString visibleText(const QString &text);
// The same for bytes that need not be UTF-8: the control characters of the
// UTF-8 text and the bytes 0x80 to 0x9F outside it (C1 to a terminal that
// reads bytes) become "?"; every other byte stays.
QByteArray visibleBytes(const QByteArray &bytes);
// A line for standard error: on one line, its control characters visible.
QByteArray errorLine(const QString &line);

// What a finished scan adds up to, for the summary line of --json.
struct Summary {
    QStringList locations; // as path_text holds them
    qint64 filesLookedAt = 0;
    qsizetype detections = 0;
    int ignored = 0;
    qsizetype locationErrors = 0;
    qint64 unreadableFolders = 0;
    QByteArray firstUnreadableFolder;
    double seconds = 0;
    int exitStatus = 0;
    qint64 filesNotChecked = 0;         // kept changing while they were read
    qint64 archivesNotLookedInside = 0; // not in full: a bound, encryption, damage
};

// JSON Lines: one object per file of each detection, as its rows, then one
// summary object. Names and
// paths that are valid UTF-8 are JSON strings; one that is not (file names are
// bytes) is null, and its exact bytes stand beside it in base64 under the key
// with "_base64" appended ("path_base64", "name_base64"), so that no reader
// mistakes a lossy text for the real name.
QByteArray detectionJson(const Detection &detection);
QByteArray summaryJson(const Summary &summary);

} // namespace scan_output

} // namespace brindle
