/*
 * Gives the calling thread a network namespace of its own with its loopback up, and reports a
 * failure as text, empty for success. The namespace has to come first: lo then means the new
 * device and not the machine's. mayEnter only reads the thread's capabilities, so it can be asked
 * before or after enter.
 */
#include "private_network.h"

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brindle::test {

namespace {

QString lastError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

QString bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return lastError("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    QString problem;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        problem = lastError("reading the flags of lo");
    } else {
        // SIOCSIFFLAGS replaces the whole set of flags, so IFF_UP is added to those just read.
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            problem = lastError("bringing lo up");
    }
    ::close(fd);
    return problem;
}

} // namespace

QString PrivateNetwork::enter()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return lastError("unshare(CLONE_NEWNET)");
    return bringLoopbackUp();
}

bool PrivateNetwork::mayEnter()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capabilities over two 32-bit words: CAP_TO_INDEX picks the word and
    // CAP_TO_MASK the bit in it.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective & CAP_TO_MASK(CAP_SYS_ADMIN)) != 0;
}

} // namespace brindle::test
