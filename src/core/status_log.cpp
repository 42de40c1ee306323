#include "core/status_log.h"

#include "core/folder_chooser.h"
#include "platform/safe_file_writer.h"

namespace brindle {

StatusLog::StatusLog(Prompts &prompts, const Clock &clock, StatusBox &scanBox)
    : m_prompts(prompts), m_clock(clock), m_scanBox(scanBox)
{
}

QString StatusLog::dialogTitle()
{
    return QStringLiteral("&Select a folder location for the Antivirus status log to be saved.");
}

QString StatusLog::filePathFor(const QString &folder, const QDate &day)
{
    const QString name = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("log.txt");
    // A root folder already ends with its separator.
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString StatusLog::save()
{
    m_lastFolder = chooseFolder(m_prompts, m_lastFolder, dialogTitle());
    if (m_lastFolder.isEmpty())
        return {};

    const QString path = filePathFor(m_lastFolder, m_clock.now().date());
    const QByteArray content = (m_scanBox.text() + QStringLiteral("\r\n")).toUtf8();
    QString error;
    if (!SafeFileWriter::replace(path, content, &error)) {
        m_scanBox.appendAndScroll(QStringLiteral("Status log could not be saved to ") + path +
                                  QStringLiteral(": ") + error);
        return {};
    }
    m_scanBox.appendAndScroll(QStringLiteral("Status log saved to") + path);
    return path;
}

} // namespace brindle
