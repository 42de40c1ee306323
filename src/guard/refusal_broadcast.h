#pragma once

#include "guard/open_judgement.h"

#include <QByteArray>

#include <sys/types.h>

#include <mutex>
#include <thread>
#include <vector>

namespace brindle {

// Tells the user's program of each refused file: a Unix socket of the
// guard's at which the program listens, one JSON object a line ({"path",
// "problem"}; a path that is not UTF-8 in "path_base64"). Only processes of
// one user (and root) are served: the socket is that user's alone, and each
// peer's credentials are checked as it connects. At most kMaxListeners at
// once; a listener that does not keep up is dropped, never waited for.
class RefusalBroadcast {
public:
    static constexpr std::size_t kMaxListeners = 8;

    RefusalBroadcast() = default;
    ~RefusalBroadcast();
    RefusalBroadcast(const RefusalBroadcast &) = delete;
    RefusalBroadcast &operator=(const RefusalBroadcast &) = delete;

    // Listens at `path` (replacing a socket left there) for the user `uid`;
    // empty on success, else why not.
    QString listen(const QByteArray &path, uid_t uid);
    void tell(const OpenJudgement &judgement);

    static QByteArray lineOf(const OpenJudgement &judgement);

private:
    void acceptListeners();

    int m_listenFd = -1;
    int m_wakeFd = -1;
    uid_t m_uid = 0;
    QByteArray m_path;
    std::mutex m_mutex;
    std::vector<int> m_listeners;
    std::thread m_acceptor;
};

} // namespace brindle
