#include "core/folder_chooser.h"

#include <QDir>

namespace brindle {

QString chooseFolder(Prompts &prompts, const QString &initialFolder, const QString &title)
{
    const QString chosen = prompts.chooseFolder(titleWithoutAccelerators(title), initialFolder);
    if (chosen.isEmpty())
        return {};
    // cleanPath drops a trailing "/" and doubled separators but keeps the root as "/".
    return QDir::cleanPath(QDir(chosen).absolutePath());
}

QString titleWithoutAccelerators(const QString &title)
{
    QString shown;
    shown.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title.at(i) != QLatin1Char('&')) {
            shown.append(title.at(i));
            continue;
        }
        // "&&" stands for one "&"; a single "&" only marks the next letter.
        if (i + 1 < title.size() && title.at(i + 1) == QLatin1Char('&')) {
            shown.append(QLatin1Char('&'));
            ++i;
        }
    }
    return shown;
}

} // namespace brindle
