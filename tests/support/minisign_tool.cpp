#include "support/minisign_tool.h"
#include "support/event_deadline.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace brindle::test {

namespace {

// Key generation and signing take milliseconds; a sanitized build on a
// loaded machine gets a minute, scaled as every deadline of the tests is.
constexpr int kToolTimeoutMs = 60000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString MinisignKeyPair::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("minisign"));
}

MinisignKeyPair::MinisignKeyPair()
{
    if (program().isEmpty()) {
        m_error = QStringLiteral("minisign is not installed");
        return;
    }
    m_valid =
        m_folder.isValid() &&
        run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), publicKeyPath(),
             QStringLiteral("-s"), m_folder.filePath(QStringLiteral("key"))});
}

bool MinisignKeyPair::run(const QStringList &arguments, QString *output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(m_folder.path());
    process.start(program(), arguments);
    const bool finished = process.waitForFinished(deadlineMs(kToolTimeoutMs));
    const QString said = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = said;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("minisign %1: %2").arg(arguments.join(u' '), said);
        return false;
    }
    return true;
}

QString MinisignKeyPair::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString MinisignKeyPair::publicKeyPath() const
{
    return m_folder.filePath(QStringLiteral("key.pub"));
}

QByteArray MinisignKeyPair::publicKeyFile() const
{
    return readFile(publicKeyPath());
}

QByteArray MinisignKeyPair::publicKeyLine() const
{
    return publicKeyFile().split('\n').value(1).trimmed();
}

QByteArray MinisignKeyPair::secretKeyFile() const
{
    return readFile(m_folder.filePath(QStringLiteral("key")));
}

QString MinisignKeyPair::keyIdFromComment() const
{
    const QByteArray comment = publicKeyFile().split('\n').value(0).trimmed();
    return QString::fromLatin1(comment.mid(comment.lastIndexOf(' ') + 1));
}

QByteArray MinisignKeyPair::sign(const QByteArray &content, Kind kind,
                                 const QString &trustedComment, const QString &fileName) const
{
    const QString file = writeFile(fileName, content);
    const QString signature = file + QStringLiteral(".minisig");
    QStringList arguments{QStringLiteral("-S"),
                          QStringLiteral("-s"),
                          m_folder.filePath(QStringLiteral("key")),
                          QStringLiteral("-m"),
                          file,
                          QStringLiteral("-x"),
                          signature};
    if (kind == Kind::Legacy)
        arguments << QStringLiteral("-l");
    if (!trustedComment.isEmpty())
        arguments << QStringLiteral("-t") << trustedComment;
    if (!run(arguments))
        qFatal("%s", qPrintable(m_error));
    return readFile(signature);
}

bool MinisignKeyPair::minisignAccepts(const QByteArray &content, const QByteArray &signature) const
{
    const QString file = writeFile(QStringLiteral("checked"), content);
    const QString signatureFile = writeFile(QStringLiteral("checked.minisig"), signature);
    return run({QStringLiteral("-V"), QStringLiteral("-q"), QStringLiteral("-p"), publicKeyPath(),
                QStringLiteral("-m"), file, QStringLiteral("-x"), signatureFile});
}

} // namespace brindle::test
