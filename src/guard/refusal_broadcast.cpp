/*
 * Serves a Unix socket from a background thread and writes one line of JSON to the connected
 * processes when tell() is called. listen() prepares the socket and the allowed uid before it
 * starts the thread, which runs acceptListeners() until the destructor signals m_wakeFd. The
 * thread adds descriptors to m_listeners and tell() removes those that fail, so both hold m_mutex.
 */
#include "guard/refusal_broadcast.h"

#include "platform/path_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace brindle {

namespace {

QString socketFailure(const QString &what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

RefusalBroadcast::~RefusalBroadcast()
{
    // The thread exists only if listen() reached its end. Once it is joined, m_listeners can be
    // walked without the lock and nothing still polls the descriptors closed below.
    if (m_acceptor.joinable()) {
        const quint64 one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
        m_acceptor.join();
    }
    for (int listener : m_listeners)
        ::close(listener);
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(m_path.constData());
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

QString RefusalBroadcast::listen(const QByteArray &path, uid_t uid)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte must stay free for the terminating zero, which the zeroed address supplies: of
    // Linux's 108 bytes, a path may fill 107.
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return QStringLiteral("the socket's path is too long");
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        return socketFailure(QStringLiteral("socket"));
    struct stat left {};
    // lstat does not follow links, so only a socket itself is removed; a regular file at the path
    // stays and bind fails.
    if (::lstat(path.constData(), &left) == 0 && S_ISSOCK(left.st_mode))
        ::unlink(path.constData());
    // Made with no rights for anyone, then given to its user alone.
    const mode_t before = ::umask(0777);
    const int bound =
        ::bind(m_listenFd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::umask(before);
    if (bound != 0)
        return socketFailure(QStringLiteral("bind"));
    // Kept only once bind has succeeded, so the destructor never unlinks a path that was not bound
    // here.
    m_path = path;
    if (::chown(path.constData(), uid, gid_t(-1)) != 0 || ::chmod(path.constData(), 0600) != 0 ||
        ::listen(m_listenFd, int(kMaxListeners)) != 0)
        return socketFailure(QStringLiteral("listening at the socket"));
    m_uid = uid;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_acceptor = std::thread([this] { acceptListeners(); });
    return {};
}

void RefusalBroadcast::acceptListeners()
{
    std::array<pollfd, 2> watched{pollfd{m_listenFd, POLLIN, 0}, pollfd{m_wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents & POLLIN)
            return;
        const int listener = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (listener < 0)
            continue;
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool allowed = ::getsockopt(listener, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                             (peer.uid == m_uid || peer.uid == 0);
        const std::lock_guard lock(m_mutex);
        if (!allowed || m_listeners.size() >= kMaxListeners) {
            ::close(listener);
            continue;
        }
        m_listeners.push_back(listener);
    }
}

QByteArray RefusalBroadcast::lineOf(const OpenJudgement &judgement)
{
    QJsonObject object;
    putFileSystemText(object, QStringLiteral("path"), judgement.path);
    object.insert(QStringLiteral("problem"), judgement.problemName);
    // Compact JSON escapes line breaks inside strings, so the one added here is the line's only
    // one.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void RefusalBroadcast::tell(const OpenJudgement &judgement)
{
    const QByteArray line = lineOf(judgement);
    const std::lock_guard lock(m_mutex);
    // A short send also drops the listener, since the next line would run into the cut one.
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE.
    std::erase_if(m_listeners, [&line](int listener) {
        const ssize_t sent = ::send(listener, line.constData(), std::size_t(line.size()),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == line.size())
            return false;
        ::close(listener);
        return true;
    });
}

} // namespace brindle
