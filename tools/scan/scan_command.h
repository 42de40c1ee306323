#pragma once

#include "scan/detection.h"
#include "scan/scan_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace brindle {

class DefinitionDatabase;
class SettingsStore;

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
    // What a scan gave: its detections, its status lines and its figures.
    struct Outcome {
        ScanResult result;
        QList<Detection> detections;
        QStringList statusLines;
        qint64 filesLookedAt = 0;
        double seconds = 0;
    };

    int fail(const QString &message);
    // The locations as absolute folders; none, after an error line, when
    // one is missing or not a folder.
    std::optional<QStringList> scanList();
    Outcome scan(const QStringList &locations, SettingsStore &settings,
                 const DefinitionDatabase &database, const QStringList &definitionList);
    void printResults(const Outcome &outcome, const QStringList &locations, int exitStatus);

    ScanOptions m_options;
    QIODevice &m_out;
    QIODevice &m_err;
    int m_errFd;
};

} // namespace brindle
