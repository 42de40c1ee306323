#include "ui/help/help_texts.h"

#include "core/program_file.h"

namespace brindle {

QList<HelpTopic> HelpTexts::topics()
{
    return {
        {QStringLiteral("- What tools are included in this program?"),
         QStringLiteral("Q: What tools are included in this program? Answer: Antivirus and Spyware "
                        "scanner, Active Process Scanner, Network Monitoring tool, System "
                        "Information, Live Help chat Client, Folder Setting Tool,and a Memory "
                        "Information Tool")},
        {QStringLiteral("- Why can't I connect to the live help?"),
         QStringLiteral("Q: Why can't I connect to the live help? Answer: Your firewall may be  "
                        "disallowing the connection, check your firewall setting to allow the "
                        "Thornwick program.")},
        {QStringLiteral("- Is there real time scanning?"),
         QStringLiteral("Q: Is there real time scanning? Answer: Yes and No. The active process "
                        "scanner has real time scanning that can be enabled or disabled on start "
                        "up of the program, but there is currently no rela time scanning for the "
                        "antivirus and antispyware program. This is being looekd into for the next "
                        "version.")},
        {QStringLiteral("- Where did all the tools go from the last version? (2.0)"),
         QStringLiteral("Q: Where did all the tools go that were included in the last version "
                        "2.0? Answer: They are still included in this version but you can find "
                        "them by clicking on the tools button on the main menu of the Antivirus "
                        "and Antispyware program.")},
        {QStringLiteral("- How do I use the AntiVirus Scanner?"),
         QStringLiteral("Q: How do I use the antivirus? Answer: Step1: Click on the Start Scan "
                        "button to scan. Suspicious  files such as viruses and spyware will go in "
                        "the search results table. Step2: Click on one of the results to proceed "
                        "to delete mode.")},
        // Beyond the questions the program always had: the desktop's ways in.
        {QStringLiteral("- How do I scan a file from the file manager?"),
         QStringLiteral("Q: How do I scan a file from the file manager? Answer: Choose the files "
                        "and folders, open their menu and click Scan with Brindle (Dolphin; "
                        "Nautilus with python3-nautilus), or Open With and Brindle. Only those "
                        "are scanned; the scan list stays as it is. If the program runs, it "
                        "scans them and comes to the front. From a terminal: brindle --scan "
                        "PATH...")},
        {QStringLiteral("- Where are my past scans?"),
         QStringLiteral("Q: Where are my past scans? Answer: Click Scan History in the menu on "
                        "the left: the last 1,000 scans, newest first; click one to see what it "
                        "found. From a terminal: brindle-scan --history.")},
    };
}

QString HelpTexts::termsOfService()
{
    return QStringLiteral(
        "While Dunmarrow takes no responsibility for any usage for this program, by joining this  "
        "chat you are agreeing that you are at or above the age of thirteen (13) . Please refrain "
        "from using unnecessary language. Thank you.");
}

QUrl HelpTexts::documentation(const QString &programFolder)
{
    return QUrl::fromLocalFile(
        ProgramFile::resolve(programFolder, QStringLiteral("Documentation.txt")));
}

} // namespace brindle
