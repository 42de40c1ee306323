/*
 * Checks, before the helper serves anyone, that its standard streams are one Unix stream socket
 * made by its parent process. The tests run from the socket's kind to its maker, and the first
 * that fails gives the message.
 */
#include "program_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool isUnixStreamSocket(int fd)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_un address{};
    // The length is both input and output, and getsockopt has set it to the size of an int, so it
    // needs its full value again.
    length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
           address.sun_family == AF_UNIX;
}

bool sameFile(int a, int b)
{
    struct stat first {};
    struct stat second {};
    // An inode number is unique only within its device, so both must match.
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

std::string programSocketProblem()
{
    if (!isUnixStreamSocket(STDIN_FILENO))
        return "standard input is not a Unix stream socket";
    if (!sameFile(STDIN_FILENO, STDOUT_FILENO))
        return "standard output is not the socket of standard input";
    // For a socket pair the kernel records the process that made it.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(STDIN_FILENO, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return "the socket's other end cannot be told";
    if (peer.pid != ::getppid())
        return "the socket's other end is not the process that started the helper";
    return {};
}
