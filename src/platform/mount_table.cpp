#include "platform/mount_table.h"

#include <QFile>

#include <sys/sysmacros.h>

namespace brindle {

namespace {

// Mount points and roots escape blanks, tabs, newlines and backslashes as \ooo.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

QByteArrayView withoutTrailingSlashes(QByteArrayView path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// What lies below `folder` on the way to `path` (which isAtOrBelow it),
// without a leading "/": empty for the folder itself.
QByteArrayView relativePart(QByteArrayView path, QByteArrayView folder)
{
    path = withoutTrailingSlashes(path);
    folder = withoutTrailingSlashes(folder);
    QByteArrayView rest = path.sliced(folder.size());
    while (rest.startsWith('/'))
        rest = rest.sliced(1);
    return rest;
}

QByteArray joined(QByteArrayView folder, QByteArrayView relative)
{
    QByteArray path = withoutTrailingSlashes(folder).toByteArray();
    if (relative.isEmpty())
        return path;
    if (!path.endsWith('/'))
        path.append('/');
    return path.append(relative);
}

bool parseLine(const QByteArray &line, Mount &mount)
{
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const QList<QByteArray> fields = line.split(' ');
    const qsizetype separator = fields.indexOf("-");
    if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
        return false;
    bool idOk = false;
    bool parentOk = false;
    mount.id = fields[0].toInt(&idOk);
    mount.parentId = fields[1].toInt(&parentOk);
    const QList<QByteArray> numbers = fields[2].split(':');
    bool majorOk = false;
    bool minorOk = false;
    const unsigned major = numbers.size() == 2 ? numbers[0].toUInt(&majorOk) : 0;
    const unsigned minor = numbers.size() == 2 ? numbers[1].toUInt(&minorOk) : 0;
    mount.device = quint64(makedev(major, minor));
    mount.root = unescaped(fields[3]);
    mount.mountPoint = unescaped(fields[4]);
    mount.type = fields[separator + 1];
    return idOk && parentOk && majorOk && minorOk && mount.root.startsWith('/') &&
           mount.mountPoint.startsWith('/');
}

} // namespace

MountTable MountTable::fromMountInfo(const QByteArray &text)
{
    MountTable table;
    for (const QByteArray &line : text.split('\n')) {
        Mount mount;
        if (parseLine(line, mount))
            table.m_mounts.append(std::move(mount));
    }
    return table;
}

MountTable MountTable::readOwn()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file of the proc file system has no size: read until its end.
    return fromMountInfo(file.readAll());
}

bool MountTable::isAtOrBelow(QByteArrayView path, QByteArrayView folder)
{
    path = withoutTrailingSlashes(path);
    folder = withoutTrailingSlashes(folder);
    if (folder == "/")
        return path.startsWith('/');
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

const Mount *MountTable::mountOf(QByteArrayView path) const
{
    const Mount *best = nullptr;
    for (const Mount &mount : m_mounts) {
        if (!isAtOrBelow(path, mount.mountPoint))
            continue;
        const qsizetype depth = withoutTrailingSlashes(mount.mountPoint).size();
        const qsizetype bestDepth = best ? withoutTrailingSlashes(best->mountPoint).size() : -1;
        // On one mount point, a mount whose parent is the other lies on top of it.
        if (depth > bestDepth || (depth == bestDepth && best->parentId != mount.id))
            best = &mount;
    }
    return best;
}

QList<QByteArray> MountTable::namesOf(QByteArrayView path) const
{
    QList<QByteArray> names{path.toByteArray()};
    const Mount *mount = mountOf(path);
    if (!mount)
        return names;
    // The place within its file system, then wherever that shows.
    const QByteArray inFileSystem = joined(mount->root, relativePart(path, mount->mountPoint));
    for (const Mount &other : m_mounts) {
        if (other.device == mount->device && isAtOrBelow(inFileSystem, other.root))
            names.append(joined(other.mountPoint, relativePart(inFileSystem, other.root)));
    }
    return names;
}

bool MountTable::covers(const Mount &through, const Mount &mount) const
{
    if (through.device != mount.device || !isAtOrBelow(mount.root, through.root))
        return false;
    const QByteArray shownAt = joined(through.mountPoint, relativePart(mount.root, through.root));
    return mountOf(shownAt) == &through;
}

} // namespace brindle
