#include "core/program_folder.h"
#include "platform/leavable_worker.h"
#include "platform/linux/instance_beacon.h"
#include "platform/linux/lock_file_instance.h"
#include "platform/linux/windows/qt_prompts.h"
#include "program/program.h"
#include "protection/blocked_file_notices.h"
#include "real_services.h"
#include "scan/version_report.h"
#include "ui/windows/main_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string_view>

using namespace brindle;

namespace {

constexpr int kExitNoStart = 1;

// Tells the user why the program does not start: on the terminal it was
// started from, if any, and in a message box for a start from the menu.
int refuseStart(Prompts &prompts, const QString &text, Prompts::Icon icon)
{
    std::fprintf(stderr, "brindle: %s\n", text.toLocal8Bit().constData());
    prompts.inform(QApplication::applicationName(), text, icon);
    return kExitNoStart;
}

// The version and what the program folder holds, without the windows'
// library: the executable's folder is read from the kernel, not from Qt.
// The running copy's lock is not asked for: a running copy is left alone.
// The folder is chosen as at any start (an installed copy's is made or
// completed from the default installation), then only read.
int printVersion()
{
    const QString executableFolder =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    const ProgramFolder::Choice place =
        ProgramFolder::choose(ProgramFolder::standardPlaces(executableFolder));
    if (!place.ok()) {
        std::printf("Brindle Antivirus and Antispyware %s\n", version_report::kProgramVersion);
        std::fprintf(stderr, "brindle: %s\n", place.error.toLocal8Bit().constData());
        return 0;
    }
    std::fputs(version_report::text(place.folder).toLocal8Bit().constData(), stdout);
    return 0;
}

// --help and --version, answered before the windows' library starts, so that
// they need no display. Anything else is the windows' library's own options
// (-platform, -display, ...), which it takes.
std::optional<int> answerInformationOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::printf("Usage: brindle [--help | --version]\n"
                        "Opens the main window of Brindle Antivirus and Antispyware.\n"
                        "See brindle(1), and brindle-scan(1) for scans from a terminal.\n");
            return 0;
        }
        if (argument == "--version")
            return printVersion();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = answerInformationOption(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brindle Antivirus and Antispyware"));
    QApplication::setApplicationVersion(QString::fromLatin1(version_report::kProgramVersion));
    // The menu entry's name and icon, for the window and the task bar.
    QApplication::setDesktopFileName(QStringLiteral("brindle"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("brindle")));
    QtPrompts prompts;

    // Everything the program keeps lives in its program folder: the one beside
    // the executable, or the user's own one for an installed copy.
    const ProgramFolder::Choice place = ProgramFolder::choose(
        ProgramFolder::standardPlaces(QCoreApplication::applicationDirPath()));
    if (!place.ok())
        return refuseStart(prompts, place.error, Prompts::Icon::Error);
    const QString &programFolder = place.folder;
    // One running copy per program folder; the chat window asks the same lock.
    // A second start brings the running copy's window to the front.
    LockFileInstance instance(LockFileInstance::lockFilePathIn(programFolder));
    InstanceBeacon beacon(programFolder);
    if (!instance.claim()) {
        if (instance.heldByAnotherCopy() && beacon.callRunningCopy()) {
            std::fprintf(stderr, "brindle: already running; its window is brought to the front\n");
            return 0;
        }
        if (instance.heldByAnotherCopy())
            return refuseStart(prompts, QStringLiteral("This program is already running"),
                               Prompts::Icon::None);
        return refuseStart(prompts,
                           QStringLiteral("Cannot write in the program folder ") + programFolder,
                           Prompts::Icon::Error);
    }
    beacon.listen();

    RealServices real(programFolder);
    ProgramServices services = real.services(prompts);
    services.instance = &instance;
    // Without CAP_NET_ADMIN the Firewall ends connections through its helper.
    services.firewallHelper = FirewallHelperCommand::find(QCoreApplication::applicationDirPath());
    int exitCode = 0;
    {
        // The one program object; the main window shows it and forwards to it.
        Program program(services);
        // The guard service's refusals, as desktop notices.
        std::optional<BlockedFileNotices> blockedFiles;
        if (services.notifications)
            blockedFiles.emplace(*services.notifications, BlockedFileNotices::socketOfUser());
        MainWindow window(program);
        window.load();
        window.show();
        QObject::connect(&beacon, &InstanceBeacon::showRequested, &window,
                         &MainWindow::bringToFront);
        exitCode = QApplication::exec();
    }
    // Everything is stored. A walk blocked in a read of a hung file system
    // (a dead NFS server) was left behind: its thread still uses the
    // services, so the program ends here, the lock given up, rather than
    // waiting for a read that may never return.
    if (LeavableWorker::leftBehindCount() > 0) {
        instance.release();
        std::fflush(nullptr);
        _exit(exitCode);
    }
    return exitCode;
}
