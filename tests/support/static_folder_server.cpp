#include "support/static_folder_server.h"

#include "support/event_deadline.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace brindle::test {

QString StaticFolderServer::python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

StaticFolderServer::~StaticFolderServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(brindle::test::deadlineMs());
}

bool StaticFolderServer::start(const QString &folder, QString *error)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(python(),
                    {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                     QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("--directory"), folder, QStringLiteral("0")});
    if (!m_process.waitForStarted(brindle::test::deadlineMs())) {
        *error = m_process.errorString();
        return false;
    }
    // It names the port it was given in its first line of output.
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QString output;
    const QDeadlineTimer deadline(brindle::test::deadlineMs());
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
        output += QString::fromLocal8Bit(m_process.readAll());
        const QRegularExpressionMatch match = portLine.match(output);
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
    }
    *error = QStringLiteral("http.server did not say its port: ") + output;
    return false;
}

QUrl StaticFolderServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path));
}

} // namespace brindle::test
