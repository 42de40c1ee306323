/*
 * Runs a Python script as a child process that serves the hanging file system, and follows it
 * through the lines it prints. The constructor starts the script and waits for "ready";
 * waitUntilHung() later waits for the line that names the hanging call. Both search the same
 * collected output, so a line that came early is still found. Closing the script's input is the
 * signal to stop, with a kill if it does not end in time.
 */
#include "support/hung_file_system.h"

#include "support/event_deadline.h"
#include "support/private_network.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

namespace brindle::test {

namespace {

QString hangArgument(HungFileSystem::Hang hang)
{
    // The word serves twice: it tells the script which call to hang, and waitUntilHung() expects
    // it back, as in "hung readdir".
    switch (hang) {
    case HungFileSystem::Hang::Read:
        return QStringLiteral("read");
    case HungFileSystem::Hang::LargeRead:
        return QStringLiteral("read-large");
    case HungFileSystem::Hang::Listing:
        return QStringLiteral("readdir");
    case HungFileSystem::Hang::Status:
        return QStringLiteral("getattr");
    }
    return {};
}

QString serverScript()
{
    return QDir(qEnvironmentVariable("BRINDLE_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/support/hung_file_system.py"));
}

} // namespace

HungFileSystem::HungFileSystem(Hang hang) : m_hang(hang)
{
    // Checked before anything is started, so that a machine without FUSE or root is told apart
    // from a server that failed.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) || ::geteuid() != 0) {
        m_machineCannot = true;
        m_whyNot = QStringLiteral("mounting a FUSE file system here needs /dev/fuse and root");
        return;
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("fs"));
    // Standard output carries the lines waited for; errors stay apart and go into m_whyNot.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // Bounded whatever happens to the test: its life is a few minutes at most.
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {serverScript(), QFile::decodeName(mountPoint()), hangArgument(hang),
                    QString::number(deadlineMs(180'000) / 1000)});
    if (!waitForLine("ready")) {
        // Root in a container without the right to mount: a fact of the machine.
        m_machineCannot = !PrivateNetwork::mayEnter();
        // The message is put together before end(), while the output and error state are still
        // those of the failed start.
        m_whyNot = QStringLiteral("the server did not start: ") +
                   QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed() +
                   m_server.errorString();
        end();
    }
}

HungFileSystem::~HungFileSystem()
{
    end();
}

bool HungFileSystem::waitForLine(const QByteArray &line)
{
    const auto said = [&] { return m_output.split('\n').contains(line); };
    waitUntil([&] {
        m_output += m_server.readAllStandardOutput();
        // A server that has ended will print no more, so the wait need not last until the
        // deadline.
        return said() || m_server.state() == QProcess::NotRunning;
    });
    // Asked once more, since the line may have come just before the server ended.
    return said();
}

bool HungFileSystem::waitUntilHung()
{
    return waitForLine("hung " + hangArgument(m_hang).toLatin1());
}

void HungFileSystem::end()
{
    // Makes a second call harmless, as when the destructor follows an explicit end().
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The server ends when its input closes.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(deadlineMs())) {
        m_server.kill();
        m_server.waitForFinished(deadlineMs());
    }
}

} // namespace brindle::test
