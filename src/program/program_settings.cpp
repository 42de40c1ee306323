// The settings window's commands: each value stored through UserSettings,
// then put in force where the running program holds it.
#include "program/program.h"

namespace brindle {

bool Program::chooseAgentLocation(const QString &folder)
{
    if (!m_userSettings.setAgentLocation(folder))
        return false;
    m_automaticScans.setDefaultScanLocation(folder);
    return true;
}

bool Program::chooseUpdateServer(const QString &server)
{
    // The updater reads the file as each update starts.
    return m_userSettings.setUpdateServer(server);
}

bool Program::chooseUpdateKey(const QByteArray &keyText)
{
    return m_userSettings.setUpdateKey(keyText);
}

bool Program::chooseQuarantineDays(int days)
{
    return m_userSettings.setQuarantineDays(days);
}

bool Program::chooseQuarantineMegabytes(int megabytes)
{
    return m_userSettings.setQuarantineMegabytes(megabytes);
}

bool Program::chooseNeverScannedFolders(const QStringList &folders)
{
    // Every walk reads the list as it starts.
    return m_userSettings.setNeverScannedFolders(folders);
}

} // namespace brindle
