#pragma once

#include "support/event_deadline.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace brindle::test {

// The published 68 bytes of the EICAR anti-virus test file, which every
// scanner is expected to detect; harmless by design.
inline QByteArray eicarTestFile()
{
    return QByteArrayLiteral(
        "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*");
}

// The line of an .hsb (SHA-256) or .hdb (MD5) list for a file of this content.
inline QByteArray hsbLine(const QByteArray &content, const QByteArray &name)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + ':' +
           QByteArray::number(content.size()) + ':' + name + '\n';
}
inline QByteArray hdbLine(const QByteArray &content, const QByteArray &name)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() + ':' +
           QByteArray::number(content.size()) + ':' + name + '\n';
}

// Writes a list file into a signatures folder, made when missing, through a
// new file renamed into place as an editor saves.
inline void writeHashList(const QString &signaturesFolder, const QString &fileName,
                          const QByteArray &lines)
{
    QDir().mkpath(signaturesFolder);
    const QString path = signaturesFolder + u'/' + fileName;
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines) != lines.size())
        qFatal("cannot write the hash list %s", qPrintable(path));
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        qFatal("cannot rename the hash list into %s", qPrintable(path));
}

// A signatures folder of its own holding one list, eicar.hsb, with the EICAR
// test file's line under `name`; removed with the object.
class EicarListFolder {
public:
    explicit EicarListFolder(const QByteArray &name = "EICAR")
    {
        writeHashList(m_dir.path(), QStringLiteral("eicar.hsb"), hsbLine(eicarTestFile(), name));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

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
