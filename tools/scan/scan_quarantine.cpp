/*
 * Gathers the files of detections while a scan runs, then hands them to the quarantine store in
 * one batch and reports what became of each. Adding a detection moves nothing; it only records
 * requests, one per path, with the file's identity and the words for how it was detected. Moving
 * relies on requests and results having the same order, since they are paired by index. The
 * request list is not emptied afterwards, so a second move would submit the same files again.
 */
#include "scan_quarantine.h"

#include "core/settings_store.h"
#include "platform/path_json.h"
#include "quarantine/program_quarantine.h"
#include "scan/detection.h"
#include "scan_output.h"
#include "signatures/content_signature.h"

#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace brindle {

namespace {

// How the file was detected, in the words the removal keeps in the record.
QString detectionWordsOf(const Detection &detection)
{
    // One text serves all files of a detection, so the name given is that of its first file.
    return std::visit(Overloaded{[&](const NameMatch &) -> QString {
                                     return QStringLiteral("by name: ") + detection.found.name;
                                 },
                                 [](const ContentMatch &match) -> QString {
                                     const ContentSignature &content = match.signature;
                                     // All four values go into a single arg call, which fills the
                                     // places in one pass. With chained calls, a "%2" inside a
                                     // signature's name would be taken for a place to fill.
                                     return QStringLiteral("by content: %1 (%2 %3, list %4)")
                                         .arg(content.name, hashKindName(content.kind),
                                              content.digestHex(), content.listFile);
                                 },
                                 [](const RuleMatch &match) -> QString {
                                     return QStringLiteral("by rule: %1 (rules file %2)")
                                         .arg(match.rule, match.rulesFile);
                                 },
                                 [](const ArchiveMemberMatch &match) -> QString {
                                     return QStringLiteral("by content: holds %1")
                                         .arg(QFile::decodeName(match.memberPath));
                                 }},
                      detection.evidence);
}

// The second column is the ID for a kept file and the reason for one that stayed, so readers must
// look at the first column before using it. The path is not flattened beforehand: a tab or line
// break in it shows as "?", and the row keeps its three columns.
QByteArray keptRow(const QByteArray &path, const QuarantineStore::KeepResult &kept)
{
    const QString second =
        kept.kept() ? kept.id : scan_output::visibleText(scan_output::oneLineField(kept.reason));
    return (kept.kept() ? QByteArray("quarantined\t") : QByteArray("not quarantined\t")) +
           second.toUtf8() + '\t' + scan_output::visibleBytes(path) + '\n';
}

// "id" and "kept_as" appear only for a kept file, "reason" only for one that stayed. With folder
// "/p/q" and ID "7", "kept_as" is "/p/q/7.kept".
QByteArray keptJson(const QByteArray &path, const QuarantineStore::KeepResult &kept,
                    const QString &folder)
{
    QJsonObject object{{QStringLiteral("type"), kept.kept() ? QStringLiteral("quarantined")
                                                            : QStringLiteral("not_quarantined")}};
    putFileSystemText(object, QStringLiteral("path"), path);
    if (kept.kept()) {
        object.insert(QStringLiteral("id"), kept.id);
        object.insert(QStringLiteral("kept_as"), QString(folder + u'/' + kept.id + u".kept"));
    } else {
        object.insert(QStringLiteral("reason"), kept.reason);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

void ScanQuarantine::add(const Detection &detection)
{
    const QString words = detectionWordsOf(detection);
    for (const FoundName &file : QList<FoundName>{detection.found} + detection.alsoFound) {
        // lstat describes a symbolic link itself, not its target. A file that has no path or is
        // already gone is skipped without a message and gets no row later. The path is remembered
        // only after lstat succeeds, so a later detection may try it again; once taken, it keeps
        // the words of the first detection.
        struct stat status {};
        if (file.rawPath.isEmpty() || m_paths.contains(file.rawPath) ||
            lstat(file.rawPath.constData(), &status) != 0)
            continue;
        m_paths.insert(file.rawPath);
        // Device and inode are read now, during the scan, so that the request identifies the file
        // itself and not just a path that may lead elsewhere by the time of the move.
        m_requests.append(QuarantineStore::KeepRequest{
            {file.rawPath, quint64(status.st_dev), quint64(status.st_ino)}, words});
    }
}

int ScanQuarantine::moveAll(const SettingsStore &settings, Format format, QIODevice &out,
                            QIODevice &err)
{
    QuarantineStore store(settings.programFolder() + u'/' + QuarantineStore::folderName(),
                          quarantineBoundsOf(settings));
    if (!store.open()) // then every file stays, and each is told
        err.write("brindle-scan: " +
                  scan_output::errorLine(QStringLiteral("the quarantine cannot be opened: ") +
                                         store.errorString()));
    // Called even when the store did not open, so that each request still gets a result and a
    // reason to print.
    const QList<QuarantineStore::KeepResult> results = store.keepAll(m_requests);
    int stayed = 0;
    for (qsizetype index = 0; index < results.size(); ++index) {
        const QByteArray &path = m_requests.at(index).file.path;
        const QuarantineStore::KeepResult &kept = results.at(index);
        out.write(format == Format::JsonLines ? keptJson(path, kept, store.folder())
                                              : keptRow(path, kept));
        if (kept.kept())
            continue;
        ++stayed;
        // The reason goes to both outputs: as a result for scripts, and here for the person at the
        // terminal.
        err.write("brindle-scan: " +
                  scan_output::errorLine(QFile::decodeName(path) +
                                         QStringLiteral(" was not moved to the quarantine: ") +
                                         kept.reason));
    }
    return stayed;
}

} // namespace brindle
