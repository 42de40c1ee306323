#include "platform/linux/proc_process_table.h"

#include "platform/linux/folder_reader.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brindle {

namespace {

int openPidFd(qint64 pid)
{
    return int(syscall(SYS_pidfd_open, pid_t(pid), 0u));
}

bool sendSignal(int pidFd, int signal)
{
    return syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0u) == 0;
}

// Waits until the process behind the pidfd has exited, for at most `timeout`.
bool waitForExit(int pidFd, std::chrono::milliseconds timeout)
{
    pollfd watch{pidFd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&watch, 1, int(timeout.count()));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

// The pid a /proc entry names, or 0 for the entries that are no process.
qint64 pidOf(QByteArrayView entryName)
{
    if (entryName.isEmpty() || entryName.size() > 10)
        return 0;
    qint64 pid = 0;
    for (const char c : entryName) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Reads a small file of the process's folder into `buffer`; its length, or
// -1 when it cannot be read.
ssize_t readProcessFile(int procFd, qint64 pid, const char *file, char *buffer, std::size_t size)
{
    char path[48];
    std::snprintf(path, sizeof path, "%lld/%s", static_cast<long long>(pid), file);
    const int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t length = read(fd, buffer, size);
    close(fd);
    return length;
}

enum class Link { Read, Unreadable, None };

// The file name of the process's executable, when its link can be read. A
// kernel thread has none, and neither has a process that has ended (a
// zombie); another user's process has one we may not read.
Link executableName(int procFd, qint64 pid, QString &name)
{
    char path[48];
    std::snprintf(path, sizeof path, "%lld/exe", static_cast<long long>(pid));
    char target[4096];
    const ssize_t length = readlinkat(procFd, path, target, sizeof target);
    if (length <= 0)
        return errno == ENOENT ? Link::None : Link::Unreadable;
    QByteArrayView link(target, length);
    // A replaced executable reads "/path/name (deleted)".
    if (link.endsWith(" (deleted)"))
        link.chop(10);
    const qsizetype slash = link.lastIndexOf('/');
    name = QFile::decodeName(link.sliced(slash + 1).toByteArray());
    return Link::Read;
}

// The name the kernel keeps for the process, without its line end.
QString commandName(int procFd, qint64 pid)
{
    char comm[64];
    const ssize_t length = readProcessFile(procFd, pid, "comm", comm, sizeof comm);
    if (length <= 0)
        return {};
    QByteArrayView name(comm, length);
    if (name.endsWith('\n'))
        name.chop(1);
    return QFile::decodeName(name.toByteArray());
}

// Whether the process has ended and only waits for its parent to reap it:
// the state letter of /proc/<pid>/stat, after the last ")" that ends the name.
bool isZombie(int procFd, qint64 pid)
{
    char stat[512];
    const ssize_t length = readProcessFile(procFd, pid, "stat", stat, sizeof stat);
    if (length <= 0)
        return false;
    const QByteArrayView text(stat, length);
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z';
}

} // namespace

ProcProcessTable::ProcProcessTable(QString procFolder, std::chrono::milliseconds graceTime)
    : m_procFolder(std::move(procFolder)), m_graceTime(graceTime)
{
}

QList<ProcessTable::Process> ProcProcessTable::processesNamed(const ExecutableNames &names) const
{
    QList<Process> found;
    if (names.isEmpty())
        return found;
    const int procFd =
        open(QFile::encodeName(m_procFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return found;
    FolderReader reader;
    reader.forEach(procFd, [&](QByteArrayView entryName, WalkEntry::Kind kind) {
        const qint64 pid = pidOf(entryName);
        if (pid <= 0 || kind != WalkEntry::Kind::Folder)
            return true;
        // A process without an executable (a kernel thread, a zombie) cannot
        // be ended by any signal: it has no name to look for. One whose
        // link we may not read goes by its "comm", and may have ended since.
        QString name;
        const Link link = executableName(procFd, pid, name);
        if (link == Link::None)
            return true;
        if (link == Link::Unreadable)
            name = commandName(procFd, pid);
        if (!name.isEmpty() && names.contains(name) &&
            (link == Link::Read || !isZombie(procFd, pid)))
            found.append(Process{pid, name});
        return true;
    });
    close(procFd);
    return found;
}

bool ProcProcessTable::end(qint64 pid)
{
    const int pidFd = openPidFd(pid);
    if (pidFd < 0)
        return errno == ESRCH; // already gone
    bool gone = false;
    if (sendSignal(pidFd, SIGTERM)) {
        gone = waitForExit(pidFd, m_graceTime);
        if (!gone && sendSignal(pidFd, SIGKILL))
            gone = waitForExit(pidFd, m_graceTime);
    } else {
        gone = errno == ESRCH;
    }
    close(pidFd);
    return gone;
}

} // namespace brindle
