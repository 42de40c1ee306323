#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace brindle {

// One HTTP GET, told as events in the order the response produces them:
// responseStarted (the status line and headers), dataAvailable (each chunk of
// the body, in order), then either finished (the body is complete) or failed
// (with the reason in plain words). abort() ends it without a further event.
//
// Nothing waits for ever: the server must be reached within connectTimeoutMs,
// once the request is out every pause in the answer longer than
// receiveTimeoutMs ends it, and the whole download, retries included, ends
// after totalTimeoutMs however steadily it drips. A body larger than
// maxBodyBytes is refused, and a body shorter or longer than its
// Content-Length fails instead of finishing.
//
// Redirects are followed at most kMaxRedirects times and only on the same
// server (scheme, host and port): a redirect elsewhere fails. A server that
// answers 429 or 503 with a Retry-After of at most kMaxRetryAfterMs is asked
// again, no sooner than it asked, at most kMaxRetries times; those answers
// are not told as the response.
class HttpDownload : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectTimeoutMs = 60000;
        int receiveTimeoutMs = 30000;
        qint64 maxBodyBytes = 0;
        int totalTimeoutMs = 0; // 0: none
    };

    static constexpr int kMaxRedirects = 3;
    static constexpr int kMaxRetries = 2;
    static constexpr int kMaxRetryAfterMs = 120000;

    HttpDownload(QNetworkAccessManager &network, QUrl url, Limits limits,
                 QObject *parent = nullptr);
    ~HttpDownload() override;

    void start();
    void abort();
    bool isRunning() const { return !m_reply.isNull(); }

    const QUrl &url() const { return m_url; }
    // The response's header lines, "Name: value" and CR LF each.
    QString headerBlock() const { return m_headerBlock; }
    // Content-Length, or -1 when the response has none.
    qint64 contentLength() const { return m_contentLength; }
    qint64 receivedBytes() const { return m_receivedBytes; }

    // "404 (Not Found)" and the like, for messages.
    static QString describeStatus(int status);

Q_SIGNALS:
    void responseStarted(int status);
    void dataAvailable(const QByteArray &chunk);
    void finished();
    void failed(const QString &reason);

private:
    enum class Phase { Connecting, Waiting };

    void sendRequest();
    void followRedirect(const QByteArray &location);
    bool retryLater(int status);
    void onDeadline();
    void onMetaDataChanged();
    void onReadyRead();
    void onReplyFinished();
    void onWatchdog();
    void fail(const QString &reason);
    void release();
    void dropReply();
    QString replyError() const;
    static bool isFollowedRedirect(int status);
    bool bodyTooLarge(qint64 bytes) const;

    QNetworkAccessManager &m_network;
    QUrl m_url;
    QUrl m_requestUrl; // m_url, or where a redirect on its server led
    Limits m_limits;
    QPointer<QNetworkReply> m_reply;
    QTimer m_watchdog;
    QTimer m_deadline;
    QTimer m_retry;
    int m_retries = 0;
    int m_redirects = 0;
    Phase m_phase = Phase::Connecting;
    bool m_started = false;
    QString m_headerBlock;
    qint64 m_contentLength = -1;
    qint64 m_receivedBytes = 0;
};

} // namespace brindle
