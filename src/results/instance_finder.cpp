#include "results/instance_finder.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brindle {

namespace {

// Names compare without regard to letter case. A UTF-8 name is case-folded;
// any other name (bytes that are no UTF-8) has only its ASCII letters
// lowered, so it can never equal a UTF-8 one.
std::string comparableName(QByteArrayView raw)
{
    std::string key(raw.data(), std::size_t(raw.size()));
    bool ascii = true;
    for (char &c : key) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (ascii || !raw.isValidUtf8())
        return key;
    return QString::fromUtf8(raw).toCaseFolded().toStdString();
}

QByteArray rawNameOf(const FoundName &name)
{
    return name.rawName.isEmpty() ? QFile::encodeName(name.name) : name.rawName;
}

// lstat() of a path of any length: one too long for the system's path
// limit (a tree thousands of folders deep) is reached one folder at a time,
// never through a symbolic link, as the remover reaches it.
bool statWithoutFollowing(const QByteArray &path, struct stat *status)
{
    if (path.size() < PATH_MAX)
        return lstat(path.constData(), status) == 0;
    const qsizetype lastSlash = path.lastIndexOf('/');
    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &part : path.left(lastSlash).split('/')) {
        if (folder < 0)
            return false;
        if (part.isEmpty())
            continue;
        const int next =
            openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        folder = next;
    }
    if (folder < 0)
        return false;
    const bool found =
        fstatat(folder, path.mid(lastSlash + 1).constData(), status, AT_SYMLINK_NOFOLLOW) == 0;
    close(folder);
    return found;
}

// A pipe, a socket or a device node is no program, whatever its name, and
// deleting one would break whoever uses it: only files, links and folders
// (shown, never deleted) are instances.
bool canBeAnInstance(mode_t mode)
{
    return S_ISREG(mode) || S_ISLNK(mode) || S_ISDIR(mode);
}

class InstanceVisitor final : public WalkVisitor {
public:
    InstanceVisitor(const QList<FoundName> &names, const ProtectedPaths &protectedPaths,
                    const std::atomic<bool> &cancel)
        : m_protected(protectedPaths), m_cancel(cancel), m_found(std::size_t(names.size()))
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            m_targets[comparableName(rawNameOf(names.at(i)))].push_back(std::size_t(i));
    }

    bool stopRequested() const override { return m_cancel.load(std::memory_order_relaxed); }

    void visit(const WalkEntry &entry) override
    {
        const auto target = m_targets.find(comparableName(entry.name));
        if (target == m_targets.end())
            return;
        Instance instance;
        instance.file.path = entry.fullPath();
        if (m_protected.isProtected(instance.file.path))
            return;
        struct stat status {};
        if (!statWithoutFollowing(instance.file.path, &status) || !canBeAnInstance(status.st_mode))
            return;
        instance.file.device = quint64(status.st_dev);
        instance.file.inode = quint64(status.st_ino);
        instance.isFolder = S_ISDIR(status.st_mode);
        instance.text = readablePath(instance.file.path);
        for (std::size_t name : target->second)
            m_found[name].append(instance);
    }

    // What this drive gave for each name, in the order the names came.
    std::vector<QList<Instance>> take() { return std::move(m_found); }

private:
    const ProtectedPaths &m_protected;
    const std::atomic<bool> &m_cancel;
    std::unordered_map<std::string, std::vector<std::size_t>> m_targets;
    std::vector<QList<Instance>> m_found;
};

} // namespace

InstanceFinder::InstanceFinder(DirectoryWalker &walker, const ProtectedPaths &protectedPaths)
    : m_walker(walker), m_protected(protectedPaths)
{
}

QList<Instance> InstanceFinder::find(const QStringList &driveRoots, const QList<FoundName> &names,
                                     const std::atomic<bool> &cancel) const
{
    if (names.isEmpty())
        return {};
    // byDrive[d][n]: the instances of name n on drive d.
    std::vector<std::vector<QList<Instance>>> byDrive;
    for (const QString &root : driveRoots) {
        const QByteArray rawRoot = QFile::encodeName(root);
        InstanceVisitor visitor(names, m_protected, cancel);
        // A drive that lies wholly in a protected folder has nothing to list.
        if (!m_protected.isProtected(rawRoot))
            m_walker.walk(rawRoot, visitor, WalkOptions{true});
        byDrive.push_back(visitor.take());
    }
    QList<Instance> instances;
    for (std::size_t name = 0; name < std::size_t(names.size()); ++name) {
        for (const std::vector<QList<Instance>> &drive : byDrive)
            instances.append(drive[name]);
    }
    return instances;
}

} // namespace brindle
