#pragma once

#include <QStringList>

namespace brindle {

// One MCI command string taken apart: "verb device [flag [value]]...".
// Words are separated by blanks; a word in double quotes may hold blanks, and
// a doubled quotation mark inside it stands for one.
struct MciCommand {
    QString verb;          // lower case
    QString device;        // the device or file, as written (quotes removed)
    QStringList arguments; // the remaining words, as written
    int error = 0;         // an mci::Error when the string cannot be taken apart

    static MciCommand parse(const QString &text);
};

// Puts a path (or any word) into a command string so that it reads back as one
// word, whatever blanks or quotation marks it holds.
QString mciQuoted(const QString &word);

} // namespace brindle
