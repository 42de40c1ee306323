#pragma once

#include "support/event_deadline.h"
#include "support/hash_list_files.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace brindle::test {

// Writes a file of the folder; its path.
inline QString writeTestFile(const QString &folder, const QString &name, const QByteArray &content)
{
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write the test file %s", qPrintable(file.fileName()));
    return file.fileName();
}

// What one of coreutils' hash tools (sha256sum, md5sum) prints for the
// arguments, run in `folder`; empty when it could not run.
inline QByteArray runHashTool(const QString &tool, const QStringList &arguments,
                              const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(tool, arguments);
    if (!process.waitForFinished(deadlineMs()) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The hexadecimal hash a tool prints first for one file.
inline QByteArray toolDigest(const QString &tool, const QString &path)
{
    const QByteArray out = runHashTool(tool, {path});
    const qsizetype blank = out.indexOf(' ');
    // A line for an escaped name starts with a backslash.
    const qsizetype start = out.startsWith('\\') ? 1 : 0;
    return blank < 0 ? QByteArray() : out.mid(start, blank - start).toLower();
}

} // namespace brindle::test
