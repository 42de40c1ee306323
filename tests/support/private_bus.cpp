/*
 * Starts a dbus-daemon from a configuration written into a temporary folder and learns its address
 * from its standard output. The address is the only sign of success: each failure on the way
 * leaves it empty. Connections are remembered by name, so that the destructor can drop them before
 * it kills the daemon.
 */
#include "support/private_bus.h"

#include "support/event_deadline.h"

#include <QFile>

namespace brindle::test {

namespace {

// Any client may own any name and talk to anyone, as on a desktop's session
// bus; no service folder, so nothing is started on demand.
QByteArray busConfig(const QString &socketFolder)
{
    // With "unix:dir=" the daemon picks a socket name of its own inside the folder, so buses
    // running side by side do not collide.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           socketFolder.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

PrivateBus::PrivateBus()
{
    if (!m_dir.isValid())
        return;
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(busConfig(m_dir.path())) < 0)
        return;
    // Closing writes out what is buffered; the daemon must find the whole configuration.
    file.close();
    // "--nofork" keeps the daemon as this very child process, which the destructor can then kill,
    // and "--print-address=1" sends the address to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(deadlineMs())) {
    }
    // The wait also stops at the deadline or when the daemon ends; with nothing printed, the
    // address stays empty.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    // Waits until the daemon is gone, before the folder with its socket is removed.
    m_daemon.waitForFinished(deadlineMs());
}

QDBusConnection PrivateBus::connect(const QString &connectionName)
{
    m_connections.append(connectionName);
    return QDBusConnection::connectToBus(m_address, connectionName);
}

} // namespace brindle::test
