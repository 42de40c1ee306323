#include "firewall/socket_pair_process.h"

#include <QLocalSocket>
#include <QProcess>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brindle {

namespace {

// Moves a descriptor off the standard ones (in a program that closed one of
// them, a new socket may take its number, which the child's own set-up then
// replaces); -1 when it cannot.
int offStandardDescriptors(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// A connected pair of Unix stream sockets, both closed on exec. False, errno
// set, when there is none.
bool makeSocketPair(int ends[2])
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    ends[0] = offStandardDescriptors(ends[0]);
    ends[1] = offStandardDescriptors(ends[1]);
    if (ends[0] >= 0 && ends[1] >= 0)
        return true;
    const int error = errno;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] >= 0)
            ::close(ends[i]);
    }
    errno = error;
    return false;
}

} // namespace

QLocalSocket *startOverSocketPair(QProcess &process, const QString &program,
                                  const QStringList &arguments)
{
    int ends[2];
    if (!makeSocketPair(ends))
        return nullptr;
    auto *channel = new QLocalSocket(&process);
    channel->setSocketDescriptor(ends[0], QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    const int childEnd = ends[1];
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // In the child, once its standard channels are set up: the socket takes
    // their place, the copies left open across exec.
    process.setChildProcessModifier([childEnd] {
        ::dup2(childEnd, STDIN_FILENO);
        ::dup2(childEnd, STDOUT_FILENO);
    });
    process.start(program, arguments);
    ::close(childEnd); // the child holds its own copy
    return channel;
}

} // namespace brindle
