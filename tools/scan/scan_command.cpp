#include "scan_command.h"

#include "core/settings_store.h"
#include "definitions/database_password.h"
#include "definitions/definition_database.h"
#include "platform/linux/posix_directory_walker.h"
#include "platform/linux/proc_process_table.h"
#include "platform/linux/system_clock.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "scan/scan_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace brindle {

ScanCommand::ScanCommand(QString programFolder, QStringList locations, QTextStream &out,
                         QTextStream &err)
    : m_programFolder(std::move(programFolder)), m_locations(std::move(locations)), m_out(out),
      m_err(err)
{
}

QString ScanCommand::oneLineField(QString field)
{
    for (QChar &c : field) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return field;
}

int ScanCommand::fail(const QString &message)
{
    m_err << "brindle-scan: " << oneLineField(message) << Qt::endl;
    return 2;
}

int ScanCommand::run()
{
    if (m_locations.isEmpty())
        return fail(QStringLiteral(
            "no location given; usage: brindle-scan [--program-folder DIR] LOCATION..."));
    QStringList scanList;
    for (const QString &location : std::as_const(m_locations)) {
        const QFileInfo info(location);
        if (!info.isDir())
            return fail(QStringLiteral("not a folder: ") + location);
        scanList.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    if (!QFileInfo(m_programFolder).isDir())
        return fail(QStringLiteral("program folder not found: ") + m_programFolder);

    SettingsStore settings(m_programFolder);
    const DefinitionDatabase database(m_programFolder, databasePassword(settings));
    QStringList definitionList;
    QString error;
    if (!database.loadDefinitionList(definitionList, &error))
        return fail(error);

    ProcProcessTable processes;
    PosixDirectoryWalker walker;
    SystemClock clock;
    ScanEngine engine(
        {settings, database, processes, walker, clock, ScanEngine::systemTempFolder()});
    engine.setDefinitionList(definitionList);
    engine.setAutoscanEngaged(settings.read(settings_schema::autoscan).value_or(OnOff()).isOn());
    // The program's words for the scan, without its sounds and notices.
    const ScanNarrator narrator(engine);
    QStringList statusLines;
    QObject::connect(&narrator, &ScanNarrator::statusLine,
                     [&statusLines](const QString &line) { statusLines.append(line); });
    QList<Detection> detections;
    QObject::connect(&engine, &ScanEngine::detected,
                     [&detections](const Detection &detection) { detections.append(detection); });
    bool refused = false;
    QObject::connect(&engine, &ScanEngine::refused, [&refused] { refused = true; });

    QEventLoop loop;
    QObject::connect(&engine, &ScanEngine::finished, &loop, &QEventLoop::quit);
    engine.startManualScan(scanList);
    if (engine.isRunning())
        loop.exec();

    // A scan that was refused searched nothing: it must not read as clean.
    if (refused)
        return fail(scan_texts::autoscanRefusal());
    // Standard output carries only results, so that a script can read it as
    // it is; the status lines are for the person at the terminal.
    for (const Detection &detection : std::as_const(detections))
        printDetection(detection);
    m_out.flush();
    for (const QString &line : std::as_const(statusLines))
        m_err << oneLineField(line) << '\n';
    m_err.flush();
    return detections.isEmpty() ? 0 : 1;
}

void ScanCommand::printDetection(const Detection &detection)
{
    const ProblemDetail &problem = detection.problem;
    m_out << oneLineField(detection.fileName()) << '\t' << oneLineField(problem.problemName) << '\t'
          << oneLineField(problem.problemType) << '\t' << oneLineField(problem.severity) << '\t'
          << oneLineField(problem.description) << '\n';
}

} // namespace brindle
