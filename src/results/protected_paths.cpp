#include "results/protected_paths.h"

#include <algorithm>

namespace brindle {

namespace {

// Lower-cases ASCII letters and reads "\" as "/"; other bytes stay as they are.
QByteArray comparable(QByteArrayView text)
{
    QByteArray result(text.data(), text.size());
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return result;
}

bool isBelow(QByteArrayView path, QByteArrayView folder)
{
    // folder ends with "/": the folder itself and everything inside it.
    return path.startsWith(folder) || path == folder.chopped(1);
}

// The top-level folder a path lies in, without its slashes; empty for "/".
QByteArrayView topFolderOf(QByteArrayView path)
{
    if (!path.startsWith('/'))
        return {};
    path = path.sliced(1);
    const qsizetype slash = path.indexOf('/');
    return slash < 0 ? path : path.first(slash);
}

// The system's library folders: "/lib" and those of other word sizes beside
// it ("/lib32", "/lib64", "/libx32"). A folder whose name only begins with
// those letters, such as "/library", is the user's.
bool isBelowLibFolder(QByteArrayView path)
{
    const QByteArrayView name = topFolderOf(path);
    if (!name.startsWith("lib"))
        return false;
    const QByteArrayView rest = name.sliced(3);
    if (rest.isEmpty())
        return true;
    const QByteArrayView bits = rest.startsWith('x') ? rest.sliced(1) : rest;
    return !bits.isEmpty() &&
           std::all_of(bits.begin(), bits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removable disks mounted by the desktop lie below /run/media: they are the
// user's, unlike the rest of /run. /var/tmp is anyone's scratch folder, as
// /tmp is, unlike the rest of /var.
bool isUsersPartOf(QByteArrayView folder, QByteArrayView path)
{
    if (folder == "/run/")
        return path == "/run/media" || path.startsWith("/run/media/");
    if (folder == "/var/")
        return path == "/var/tmp" || path.startsWith("/var/tmp/");
    return false;
}

} // namespace

QStringList ProtectedPaths::protectedFragments()
{
    return {QStringLiteral("Windows"),
            QStringLiteral("WINNT\\SchedLgU.txt"),
            QStringLiteral("Windows\\SchedLgU.txt"),
            QStringLiteral("0ab10246f7cddc39151aba"),
            QStringLiteral("WINNT\\vmmreg32.dll"),
            QStringLiteral("Windows\\vmmreg32.dll"),
            QStringLiteral("Brindle Antivirus and Antispyware Free Edition"),
            QStringLiteral("Games\\Neosteam\\Update.exe"),
            QStringLiteral("\\MSN\\MSNCoreFiles\\Update.exe")};
}

QStringList ProtectedPaths::furtherFragments()
{
    return {QStringLiteral("SYSTEM32\\DLLCACHE\\"),
            QStringLiteral("Program Files\\AOL 8.0\\Jiti"),
            QStringLiteral("01001fbea6fbdcdd2af2\\i386"),
            QStringLiteral("Windows\\$MSI31Uninstall_KB893803v2$\\spuninst"),
            QStringLiteral("Windows\\$NtservicePackUninstall$\\spuninst"),
            QStringLiteral("Windows\\$NTUninstallKB888302$\\"),
            QStringLiteral("Windows\\$hf_mig$\\KB888302\\"),
            QStringLiteral("Windows\\$NtUninstallKB943055$\\"),
            QStringLiteral(" 0ab10246f7cddc39151aba\\update\\update.exe"),
            QStringLiteral("Windows\\$hf_mig$\\"),
            QStringLiteral("Windows\\$NtUninstall"),
            QStringLiteral("Windows\\SchedLgu.txt")};
}

QList<QByteArray> ProtectedPaths::systemFolders()
{
    return {"/usr/", "/bin/",  "/sbin/", "/etc/", "/boot/", "/opt/", "/var/",
            "/srv/", "/root/", "/proc/", "/sys/", "/dev/",  "/run/"};
}

ProtectedPaths::ProtectedPaths(const QByteArray &programFolder) : m_folders(systemFolders())
{
    for (const QString &fragment : protectedFragments() + furtherFragments())
        m_fragments.append(comparable(fragment.toUtf8()));
    if (!programFolder.isEmpty() && programFolder != "/") {
        QByteArray folder = programFolder;
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        m_folders.append(folder + '/');
    }
}

bool ProtectedPaths::isProtected(QByteArrayView path) const
{
    if (isProtectedName(path))
        return true;
    const QList<QByteArray> names = m_mounts.namesOf(path);
    return std::any_of(names.begin() + 1, names.end(),
                       [this](const QByteArray &name) { return isProtectedName(name); });
}

bool ProtectedPaths::isProtectedName(QByteArrayView path) const
{
    for (const QByteArray &folder : m_folders) {
        if (isBelow(path, folder) && !isUsersPartOf(folder, path))
            return true;
    }
    if (isBelowLibFolder(path))
        return true;
    const QByteArray text = comparable(path);
    for (const QByteArray &fragment : m_fragments) {
        if (text.contains(fragment))
            return true;
    }
    return false;
}

} // namespace brindle
