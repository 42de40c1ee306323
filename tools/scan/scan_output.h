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
// sixth column. Tabs and
// line breaks inside a field become blanks; the path keeps every other byte
// as the file system spells it.
QByteArray detectionRow(const Detection &detection, bool withPath);

// A report field on one line: tabs and line breaks become blanks.
QString oneLineField(QString field);

// What a finished scan adds up to, for the summary line of --json.
struct Summary {
    QStringList locations;
    qint64 filesLookedAt = 0;
    qsizetype detections = 0;
    int ignored = 0;
    double seconds = 0;
    int exitStatus = 0;
    qint64 filesNotChecked = 0; // kept changing while they were read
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
