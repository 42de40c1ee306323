/*
 * Drives one HTTP GET through Qt's network classes and turns the reply's signals into this class's
 * own events. sendRequest() opens each attempt. onMetaDataChanged() then decides whether the
 * headers mean a redirect, a later retry or the real answer, and only a real answer lets
 * onReadyRead() pass body bytes on. onReplyFinished() judges whether the body is whole. m_reply is
 * the state the handlers share: it is null once an attempt has been dropped, so handlers check it
 * again after any call that may have ended the download. Success, failure and abort all go through
 * release() first.
 */
#include "update/http_download.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>

namespace brindle {

namespace {

// Retry-After in seconds, or as an HTTP date; -1 when missing or unreadable.
qint64 retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    bool ok = false;
    // A plain number is tried first: "120" gives 120000 and "-5" gives -1. An empty or missing
    // header fails here and in the date parse below, and so also ends as -1.
    const qint64 seconds = value.trimmed().toLongLong(&ok);
    if (ok)
        return seconds >= 0 ? seconds * 1000 : -1;
    // The form HTTP servers send: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(value.trimmed()),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    // GMT is only literal text in the format, so the parsed time carries the local zone. This
    // relabels the same clock reading as UTC without shifting it; otherwise the wait would be off
    // by the local offset.
    when.setTimeZone(QTimeZone::utc());
    // A date already past gives 0, which means ask again at once, not -1.
    return when.isValid() ? qMax<qint64>(now.msecsTo(when), 0) : -1;
}

} // namespace

HttpDownload::HttpDownload(QNetworkAccessManager &network, QUrl url, Limits limits, QObject *parent)
    : QObject(parent), m_network(network), m_url(std::move(url)), m_limits(limits)
{
    // The timers are connected once here, not in start(), so a repeated start() does not connect
    // them twice. All are single shot: each expiry ends the download or sends one request.
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &HttpDownload::onWatchdog);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpDownload::onDeadline);
    m_retry.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which is sooner than a busy
    // server asked to be asked again.
    m_retry.setTimerType(Qt::PreciseTimer);
    connect(&m_retry, &QTimer::timeout, this, &HttpDownload::sendRequest);
}

HttpDownload::~HttpDownload()
{
    release();
}

// The counters and the deadline are set here and not in sendRequest(), because redirects and
// retries go through sendRequest() too and must share one allowance and one total time. With
// totalTimeoutMs at 0 the deadline timer never runs.
void HttpDownload::start()
{
    m_retries = 0;
    m_redirects = 0;
    m_requestUrl = m_url;
    if (m_limits.totalTimeoutMs > 0)
        m_deadline.start(m_limits.totalTimeoutMs);
    sendRequest();
}

void HttpDownload::sendRequest()
{
    QNetworkRequest request(m_requestUrl);
    // The body is stored byte for byte and checked against Content-Length, so
    // it must not be compressed on the way, nor come from a cache.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are ours to follow (followRedirect), each one looked at first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    // The phase must go back for every attempt, or a failed reconnect would be reported as a
    // stalled answer. The other fields change only once an answer is accepted, after which no
    // redirect or retry follows, so their reset matters when start() is called again.
    m_phase = Phase::Connecting;
    m_started = false;
    m_headerBlock.clear();
    m_contentLength = -1;
    m_receivedBytes = 0;
    m_reply = m_network.get(request);
    // Once the request is out, the watchdog changes from the connect limit to the receive limit,
    // and onWatchdog() picks its message by the phase set here.
    connect(m_reply, &QNetworkReply::requestSent, this, [this] {
        m_phase = Phase::Waiting;
        m_watchdog.start(m_limits.receiveTimeoutMs);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpDownload::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::onReplyFinished);
    m_watchdog.start(m_limits.connectTimeoutMs);
}

void HttpDownload::abort()
{
    release();
}

// Stopping the retry timer matters as much as dropping the reply: during a retry wait there is no
// reply, and the timer alone would start a new request. A second call does no harm, as dropReply()
// returns on a null reply.
void HttpDownload::release()
{
    m_watchdog.stop();
    m_deadline.stop();
    m_retry.stop();
    dropReply();
}

void HttpDownload::dropReply()
{
    // m_reply is cleared before anything else, so a handler still on the call stack sees null and
    // returns.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // Removes every connection to this object, the requestSent lambda included, so the later
    // abort() cannot reach the handlers. The delayed call has the reply as its context and does
    // not use this object, so it also works from the destructor.
    reply->disconnect(this);
    // Not from inside the reply's own signal: it would report itself twice.
    QTimer::singleShot(0, reply, [reply] {
        reply->abort();
        reply->deleteLater();
    });
}

void HttpDownload::fail(const QString &reason)
{
    // Released before the signal, so a listener finds isRunning() false and may call start() from
    // its slot without this call stopping the new download.
    release();
    Q_EMIT failed(reason);
}

bool HttpDownload::isFollowedRedirect(int status)
{
    switch (status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

void HttpDownload::followRedirect(const QByteArray &location)
{
    // Another server could hand out anything: with no update key its
    // database would be installed. Only a move on the same server is followed.
    if (++m_redirects > kMaxRedirects) {
        fail(tr("the update server redirected the download more than %1 times").arg(kMaxRedirects));
        return;
    }
    // A relative Location is resolved against the URL last asked for: "b.mdb" from "/x/a.mdb"
    // leads to "/x/b.mdb". The comparison is with m_url, so a chain of redirects cannot drift away
    // from the first server.
    const QUrl to = m_requestUrl.resolved(QUrl::fromEncoded(location.trimmed()));
    if (to.scheme() != m_url.scheme() || to.host() != m_url.host() ||
        to.port(-1) != m_url.port(-1)) {
        fail(tr("the update server redirected the download to %1, another server; only "
                "redirects on the same server are followed")
                 .arg(to.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString()));
        return;
    }
    m_watchdog.stop();
    dropReply();
    m_requestUrl = to;
    sendRequest();
}

// Returns true when a retry has been scheduled and the reply dropped. On false nothing has
// changed, and the caller reports the 429 or 503 as the answer. The retry asks for m_requestUrl,
// so it goes to a redirect's target and not back to the start.
bool HttpDownload::retryLater(int status)
{
    if ((status != 429 && status != 503) || m_retries >= kMaxRetries)
        return false;
    const qint64 waitMs =
        retryAfterMs(m_reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    if (waitMs < 0 || waitMs > kMaxRetryAfterMs)
        return false;
    // A wait that would outlast the total time is not begun, so the listener learns the status now
    // instead of a timeout later.
    if (m_deadline.isActive() && waitMs >= m_deadline.remainingTime())
        return false;
    ++m_retries;
    // Without this the receive limit would run out during a longer wait and fail the download. The
    // deadline is left running on purpose: waiting counts towards the total.
    m_watchdog.stop();
    dropReply();
    // A little over what was asked: the server's clock second may not be ours.
    m_retry.start(int(waitMs) + 50);
    return true;
}

void HttpDownload::onDeadline()
{
    // Both are rounded up: 150000 ms is told as 3 minutes. Below 120000 ms seconds are used, so
    // 90000 ms is "90 seconds".
    const int minutes = (m_limits.totalTimeoutMs + 59999) / 60000;
    const int seconds = (m_limits.totalTimeoutMs + 999) / 1000;
    const QString span = m_limits.totalTimeoutMs >= 120000
                             ? tr("%1 minutes").arg(minutes)
                             : (seconds == 1 ? tr("1 second") : tr("%1 seconds").arg(seconds));
    fail(tr("the download did not finish within %1").arg(span));
}

bool HttpDownload::bodyTooLarge(qint64 bytes) const
{
    // A limit of 0 means none, and an unknown length of -1 is never too large. A body of exactly
    // the limit passes.
    return m_limits.maxBodyBytes > 0 && bytes > m_limits.maxBodyBytes;
}

void HttpDownload::onMetaDataChanged()
{
    // Runs from the signal and again from onReadyRead(), so m_started keeps the answer from being
    // announced twice.
    if (m_started || !m_reply)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    const int status = statusAttribute.toInt();
    // An interim answer (1xx) is not the answer either.
    if (status < 200)
        return;
    // A redirect that the request follows is not the answer yet. Only these
    // codes are followed; any other 3xx, Location or not, is the answer.
    if (isFollowedRedirect(status) && m_reply->hasRawHeader("Location")) {
        followRedirect(m_reply->rawHeader("Location"));
        return;
    }
    if (retryLater(status))
        return;
    m_started = true;
    m_watchdog.start(m_limits.receiveTimeoutMs);
    for (const auto &[name, value] : m_reply->rawHeaderPairs())
        m_headerBlock += QString::fromLatin1(name) + u": " + QString::fromLatin1(value) + u"\r\n";
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_contentLength = length.isValid() ? length.toLongLong() : -1;
    // Only a 200 is refused by its announced length, before responseStarted. Other bodies are
    // still counted as they arrive in onReadyRead().
    if (status == 200 && bodyTooLarge(m_contentLength)) {
        fail(tr("the file is %1 bytes long, more than the %2 bytes allowed")
                 .arg(m_contentLength)
                 .arg(m_limits.maxBodyBytes));
        return;
    }
    Q_EMIT responseStarted(status);
}

void HttpDownload::onReadyRead()
{
    onMetaDataChanged();
    // The call above may have failed or put off the download, or a listener may have aborted it.
    if (!m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    // Bytes before the answer has started belong to a redirect being
    // followed; whoever listens only takes a body after responseStarted.
    if (chunk.isEmpty() || !m_started)
        return;
    m_watchdog.start(m_limits.receiveTimeoutMs);
    m_receivedBytes += chunk.size();
    // Checked before the chunk is passed on: with a limit of 1000 and 900 received, a chunk of 200
    // fails and none of it is emitted.
    if (bodyTooLarge(m_receivedBytes)) {
        fail(tr("the server sent more than the %1 bytes allowed").arg(m_limits.maxBodyBytes));
        return;
    }
    Q_EMIT dataAvailable(chunk);
}

void HttpDownload::onReplyFinished()
{
    if (!m_reply)
        return;
    onReadyRead(); // whatever the last readyRead left behind
    if (!m_reply)
        return;
    const bool cutShort = m_contentLength >= 0 && m_receivedBytes != m_contentLength;
    // Qt reports statuses such as 404 as errors too, so a listener can get responseStarted(404)
    // and then failed. A closed connection with a known length is let through to the message below
    // that gives the byte counts.
    if (m_reply->error() != QNetworkReply::NoError &&
        !(cutShort && m_reply->error() == QNetworkReply::RemoteHostClosedError)) {
        fail(replyError());
        return;
    }
    if (!m_started) {
        fail(tr("the server sent no proper answer"));
        return;
    }
    if (cutShort) {
        fail(tr("the download was cut short: %1 of %2 bytes arrived")
                 .arg(m_receivedBytes)
                 .arg(m_contentLength));
        return;
    }
    release();
    Q_EMIT finished();
}

void HttpDownload::onWatchdog()
{
    const bool connecting = m_phase == Phase::Connecting;
    const int limitMs = connecting ? m_limits.connectTimeoutMs : m_limits.receiveTimeoutMs;
    // Rounded up, so 1500 ms reads as 2 seconds and a limit under a second never as 0.
    const int seconds = (limitMs + 999) / 1000;
    const QString span = seconds == 1 ? tr("1 second") : tr("%1 seconds").arg(seconds);
    if (connecting)
        fail(tr("the server %1 could not be reached within %2").arg(m_url.host(), span));
    else
        fail(tr("the server stopped answering for %1").arg(span));
}

// Reads m_reply, so it must be called before release(); onReplyFinished() does so by building the
// text as the argument of fail().
QString HttpDownload::replyError() const
{
    const QString host = m_url.host();
    switch (m_reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return tr("the server %1 refused the connection").arg(host);
    case QNetworkReply::HostNotFoundError:
        return tr("the server name %1 could not be found").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return tr("the server closed the connection before the download was complete");
    case QNetworkReply::TimeoutError:
        return tr("the connection to %1 timed out").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return tr("no secure connection could be made to %1 (%2)")
            .arg(host, m_reply->errorString());
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return tr("the server redirected the download somewhere it may not go (%1)")
            .arg(m_reply->errorString());
    default:
        return m_reply->errorString();
    }
}

QString HttpDownload::describeStatus(int status)
{
    // The reason phrases of the answers an update host is likely to give.
    static const QHash<int, QString> phrases = {{400, QStringLiteral("Bad Request")},
                                                {401, QStringLiteral("Unauthorized")},
                                                {403, QStringLiteral("Forbidden")},
                                                {404, QStringLiteral("Not Found")},
                                                {410, QStringLiteral("Gone")},
                                                {429, QStringLiteral("Too Many Requests")},
                                                {500, QStringLiteral("Internal Server Error")},
                                                {502, QStringLiteral("Bad Gateway")},
                                                {503, QStringLiteral("Service Unavailable")},
                                                {504, QStringLiteral("Gateway Timeout")}};
    // An unlisted code gives an empty phrase and is shown as the bare number, "418" for example.
    const QString phrase = phrases.value(status);
    return phrase.isEmpty() ? QString::number(status)
                            : QString::number(status) + u" (" + phrase + u')';
}

} // namespace brindle
