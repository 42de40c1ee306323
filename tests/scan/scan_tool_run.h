#pragma once

// Running the built brindle-scan from a test, and a program folder for it.

#include "support/event_deadline.h"
#include "support/scan_fixture.h"
#include "support/temp_program_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <functional>

namespace brindle::test {

using namespace Qt::StringLiterals;

struct ToolRun {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

inline QStringList textLines(const QByteArray &bytes)
{
    QStringList split = QString::fromUtf8(bytes).split(u'\n');
    if (!split.isEmpty() && split.last().isEmpty())
        split.removeLast();
    return split;
}

inline QString scanTool()
{
    return qEnvironmentVariable("BRINDLE_SCAN_TOOL");
}

// Runs a program to its end; `prepare` may redirect its streams first.
struct RawRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
inline RawRun runProgramRaw(const QString &program, const QStringList &arguments,
                            const std::function<void(QProcess &)> &prepare = nullptr)
{
    QProcess tool;
    if (prepare)
        prepare(tool);
    tool.start(program, arguments);
    RawRun run;
    if (!tool.waitForFinished(deadlineMs(60000)) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// Runs the built brindle-scan to its end.
inline RawRun runToolRaw(const QStringList &arguments,
                         const std::function<void(QProcess &)> &prepare = nullptr)
{
    return runProgramRaw(scanTool(), arguments, prepare);
}

inline ToolRun runTool(const QStringList &arguments)
{
    const RawRun raw = runToolRaw(arguments);
    return {raw.exitCode, textLines(raw.out), textLines(raw.err)};
}

// The objects of JSON Lines output, one a line.
inline QList<QJsonObject> jsonObjects(const QByteArray &lines)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : lines.split('\n')) {
        if (!line.isEmpty())
            objects.append(QJsonDocument::fromJson(line).object());
    }
    return objects;
}

// The detection objects of brindle-scan's JSON Lines output.
inline QList<QJsonObject> detections(const QByteArray &jsonLines)
{
    QList<QJsonObject> found;
    for (const QJsonObject &object : jsonObjects(jsonLines)) {
        if (object.value(u"type"_s) == u"detection"_s)
            found.append(object);
    }
    return found;
}

// The paths of the detected files, as brindle-scan's JSON gives them.
inline QSet<QString> detectedPaths(const QByteArray &jsonLines)
{
    QSet<QString> paths;
    for (const QJsonObject &object : detections(jsonLines))
        paths.insert(object.value(u"path"_s).toString());
    return paths;
}

// A program folder whose definitions know worm.exe, with an empty ignore list.
struct ScanSetup {
    ScanSetup(const QList<DefinitionRow> &definitions = {
                  {u"worm.exe"_s, u"Worm"_s, u"Virus"_s, u"High"_s, u"Eats files"_s}})
    {
        writeScanDatabases(program.path(), definitions, {}, u"secret"_s);
        program.write(u"DatabasePassword.txt"_s, "\"secret\"\r\n");
        location = program.makeFolder(u"scanned"_s);
    }
    QStringList arguments(const QStringList &options) const
    {
        return QStringList{u"--program-folder"_s, program.path()} + options + QStringList{location};
    }
    TempProgramFolder program;
    QString location;
};

// A text or, for bytes that are not UTF-8, its base64 beside it.
inline QByteArray fileSystemBytes(const QJsonObject &object, const QString &key)
{
    if (object.value(key).isString())
        return object.value(key).toString().toUtf8();
    return QByteArray::fromBase64(object.value(key + u"_base64"_s).toString().toLatin1());
}

} // namespace brindle::test
