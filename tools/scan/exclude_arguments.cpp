/*
 * Gathers the folders to exclude into one list, first those named directly, then those read from
 * list files, with add() taking each path. The first list file that cannot be opened ends the
 * constructor with the list incomplete, so error() has to be looked at before folders() is used.
 */
#include "exclude_arguments.h"

#include "platform/path_text.h"

#include <QFile>
#include <QFileInfo>

namespace brindle {

ExcludeArguments::ExcludeArguments(const QStringList &folders, const QStringList &listFiles)
{
    for (const QString &folder : folders)
        add(path_text::toBytes(folder));
    for (const QString &listFile : listFiles) {
        const QByteArray listPath = path_text::toBytes(listFile);
        QFile file(QFile::decodeName(listPath));
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read the list of folders to exclude %1: %2")
                          .arg(path_text::forDisplay(listFile), file.errorString());
            return;
        }
        // A line break at the end of the file leaves an empty last piece, which is passed over.
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                add(line);
        }
    }
}

void ExcludeArguments::add(const QByteArray &folder)
{
    if (!QFileInfo(QFile::decodeName(folder)).isDir())
        m_warnings.append(QStringLiteral("not a folder, nothing excluded: ") +
                          path_text::forDisplay(path_text::fromBytes(folder)));
    // The path joins the list even when it has just given a warning.
    m_folders.append(folder);
}

} // namespace brindle
