#include "guard/pending_open.h"

#include <QtGlobal>

#include <cerrno>

#include <sys/fanotify.h>
#include <unistd.h>

namespace brindle {

PendingOpen::~PendingOpen()
{
    // Closing an unanswered event's descriptor would not answer it; nothing
    // reaches here unanswered but the guard's own end, which closes the
    // fanotify descriptor and so lets every held open go on.
    ::close(m_fd);
}

bool PendingOpen::answer(bool allow)
{
    if (m_answered.exchange(true, std::memory_order_acq_rel))
        return false;
    answerEvent(m_fanotifyFd, m_fd, allow);
    return true;
}

void PendingOpen::answerEvent(int fanotifyFd, int fd, bool allow)
{
    const fanotify_response response{fd, allow ? quint32(FAN_ALLOW) : quint32(FAN_DENY)};
    while (::write(fanotifyFd, &response, sizeof response) < 0 && errno == EINTR) {
    }
}

} // namespace brindle
