#pragma once

#include "exit_status.h"
#include "scan/detection.h"
#include "scan/scan_engine.h"
#include "scan_quarantine.h"

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace brindle {

class DefinitionDatabase;
class SettingsStore;

// What the command line asks of a scan.
struct ScanOptions {
    enum class Format { Rows, JsonLines };

    QString programFolder;
    QStringList locations; // files and folders, as path_text holds them
    Format format = Format::Rows;
    bool withPath = false;      // rows gain the file's absolute path as a sixth column
    bool quiet = false;         // standard error carries errors alone
    bool progress = false;      // standard error is a terminal: one line follows the walk
    bool outIsTerminal = false; // a row then blanks the progress line first
    // The program window's whole procedure, not the paths given alone.
    ScanScope scope = ScanScope::LocationsOnly;
    // Folders kept out of this run besides the program folder's list
    // (--exclude), and files that list more (--exclude-from); path_text.
    QStringList excludedFolders;
    QStringList excludeListFiles;
    // After the scan, what it detected goes into the program folder's quarantine.
    bool quarantine = false;
};

// brindle-scan's work: the manual scan of the given files and folders with
// the databases and ignore list of a program folder; each detection printed
// on standard output as it is found, the scan's status lines (and on a
// terminal its progress) on standard error. Gives the exit code (see
// exitStatusFor).
class ScanCommand {
public:
    ScanCommand(ScanOptions options, QIODevice &out, QIODevice &err, int errFd);
    int run();

private:
    // What a scan gave: its result, its status lines and its figures.
    struct Outcome {
        ScanResult result;
        qsizetype detections = 0;
        QStringList statusLines;
        qint64 filesLookedAt = 0;
        double seconds = 0;
    };

    int fail(const QString &message);
    void tell(const QString &message);
    Outcome scan(const QStringList &locations, SettingsStore &settings,
                 const DefinitionDatabase &database, const QStringList &definitionList);
    void printDetection(const Detection &detection);
    void printSummary(const Outcome &outcome, const QStringList &locations,
                      const ScanCounts &counts);

    ScanOptions m_options;
    QIODevice &m_out;
    QIODevice &m_err;
    int m_errFd;
    QList<QByteArray> m_excludedFolders;
    ScanQuarantine m_quarantine; // what --quarantine moves after the scan
};

} // namespace brindle
