#pragma once

#include "platform/desktop_notifications.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>

namespace brindle {

// Tells the user, in a desktop notice, of each file the guard service
// refused to open or run: it listens at the service's socket (one JSON
// object a line). While the service is away it tries again a few times (a
// restart), and whenever the socket's folder changes (a start): an idle
// program without the service does not wake for it.
class BlockedFileNotices : public QObject {
    Q_OBJECT
public:
    // How long it waits before it connects again; lines past this length
    // are no notice of the guard's and end the connection.
    static constexpr int kRetryMs = 5000;
    static constexpr int kRetries = 12;
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    BlockedFileNotices(DesktopNotifications &notifications, QString socketPath,
                       QObject *parent = nullptr);
    ~BlockedFileNotices() override;

    // The socket of the service of the user running the program.
    static QString socketOfUser();

    // The notice of one line of the service; none for a line it cannot read.
    static std::optional<DesktopNotifications::Notice> noticeFor(const QByteArray &line);

private:
    void connectToService();
    void readLines();

    DesktopNotifications &m_notifications;
    QString m_socketPath;
    void retryLater();

    QFileSystemWatcher m_folderWatch;
    int m_retriesLeft = kRetries;
    QTimer m_retry;
    // After the timer: the socket's end, which changes its state, must not
    // reach a timer already gone.
    QLocalSocket m_socket;
};

} // namespace brindle
