/*
 * Makes the given paths absolute and clean, then sorts them into locations to scan and error
 * lines. The constructor reads the working folder once and takes each argument through
 * absoluteCleanPath() and problemWith(); one that fails leaves its error and the loop goes on.
 */
#include "location_arguments.h"

#include "platform/path_text.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace brindle {

namespace {

QByteArray workingFolder()
{
    std::vector<char> buffer(4096);
    // ERANGE means that the buffer is too small, so it grows from 4096 to 8192 and on. Another
    // error, such as a deleted folder, gives an empty result.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

// Why a path given cannot be scanned; empty when it can.
QString problemWith(const QByteArray &path)
{
    struct stat status {};
    // stat() follows links, so a link to a folder passes as a folder and a dangling one as
    // missing.
    if (::stat(path.constData(), &status) != 0) {
        if (errno == ENOENT)
            return QStringLiteral("no such file or folder: ");
        return QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral(": ");
    }
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
        return QStringLiteral("neither a file nor a folder: ");
    return {};
}

} // namespace

QByteArray LocationArguments::absoluteCleanPath(const QByteArray &path,
                                                const QByteArray &workingFolder)
{
    const QByteArray full = path.startsWith('/') ? path : workingFolder + '/' + path;
    QByteArrayList parts;
    // From /home/u, "../b//c/." becomes "/home/b/c". A ".." at the root is dropped, and with no
    // parts left the result is "/".
    for (const QByteArray &part : full.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return '/' + parts.join('/');
}

LocationArguments::LocationArguments(const QStringList &arguments)
{
    const QByteArray here = workingFolder();
    for (const QString &argument : arguments) {
        const QByteArray given = path_text::toBytes(argument);
        // Cleaning would turn an empty path into the working folder itself, which nobody asked to
        // scan.
        if (given.isEmpty()) {
            m_errors.append(QStringLiteral("an empty path is no location"));
            continue;
        }
        // Without a working folder "a" would become "/a", a different file. Absolute paths do not
        // need it and go on.
        if (here.isEmpty() && !given.startsWith('/')) {
            m_errors.append(QStringLiteral("the working folder is gone: ") + argument);
            continue;
        }
        const QByteArray path = absoluteCleanPath(given, here);
        if (const QString problem = problemWith(path); !problem.isEmpty()) {
            m_errors.append(problem + argument);
            continue;
        }
        m_locations.append(path_text::fromBytes(path));
    }
}

} // namespace brindle
