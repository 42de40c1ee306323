#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace brindle {

// What the command line asks of a scan.
struct ScanOptions {
    enum class Format { Rows, JsonLines };

    QString programFolder;
    QStringList locations;
    Format format = Format::Rows;
    bool withPath = false; // rows gain the file's absolute path as a sixth column
    bool quiet = false;    // standard error carries errors alone
    bool progress = false; // standard error is a terminal: one line follows the walk
};

// brindle-scan's work: the manual scan of the given locations with the
// databases and ignore list of a program folder; the detections printed on
// standard output, the scan's status lines (and on a terminal its progress)
// on standard error. Gives the exit code: 0 nothing found, 1 something found,
// 2 error.
class ScanCommand {
public:
    ScanCommand(ScanOptions options, QIODevice &out, QIODevice &err, int errFd);
    int run();

private:
    int fail(const QString &message);

    ScanOptions m_options;
    QIODevice &m_out;
    QIODevice &m_err;
    int m_errFd;
};

} // namespace brindle
