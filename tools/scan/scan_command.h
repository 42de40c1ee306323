#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace brindle {

struct Detection;

// brindle-scan's work: the manual scan of the given locations with the
// databases and ignore list of a program folder, its report and status lines
// printed. Gives the exit code: 0 nothing found, 1 something found, 2 error.
class ScanCommand {
public:
    ScanCommand(QString programFolder, QStringList locations, QTextStream &out, QTextStream &err);
    int run();

    // A report field on one line: tabs and line breaks become blanks.
    static QString oneLineField(QString field);

private:
    int fail(const QString &message);
    // One tab-separated line: file name, problem name, type, severity, description.
    void printDetection(const Detection &detection);

    QString m_programFolder;
    QStringList m_locations;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace brindle
