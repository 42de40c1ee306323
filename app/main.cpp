#include "core/program_folder.h"
#include "platform/leavable_worker.h"
#include "platform/linux/instance_beacon.h"
#include "platform/linux/lock_file_instance.h"
#include "platform/linux/windows/qt_prompts.h"
#include "platform/path_text.h"
#include "program/program.h"
#include "protection/blocked_file_notices.h"
#include "real_services.h"
#include "scan/version_report.h"
#include "ui/windows/main_window.h"
#include "ui/windows/tray_icon.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>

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
        if (argument == "--scan")
            break; // what follows are paths, whatever they are named
        if (argument == "--help" || argument == "-h") {
            std::printf("Usage: brindle [--help | --version | --scan PATH...]\n"
                        "Opens the main window of Brindle Antivirus and Antispyware.\n"
                        "  --scan PATH...  scans these files and folders once (the scan list\n"
                        "                  stays as it is), in the running copy if one runs\n"
                        "See brindle(1), and brindle-scan(1) for scans from a terminal.\n");
            return 0;
        }
        if (argument == "--version")
            return printVersion();
    }
    return std::nullopt;
}

// The paths after --scan, as the bytes the caller gave (a name need not be
// UTF-8), made absolute against this process's folder, since the running copy
// that may scan them has another. They are taken out of the arguments the
// windows' library sees, so that a file named like one of its options
// (-display) stays a path.
struct ScanArguments {
    bool given = false;
    QList<QByteArray> paths;
};

ScanArguments takeScanArguments(int &argc, char *argv[])
{
    ScanArguments scan;
    int kept = 1;
    QByteArray folder;
    if (char *cwd = ::getcwd(nullptr, 0)) {
        folder = cwd;
        std::free(cwd);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!scan.given && argument == "--scan") {
            scan.given = true;
            continue;
        }
        if (!scan.given) {
            argv[kept++] = argv[i];
            continue;
        }
        if (argument == "--" || argument.empty())
            continue;
        QByteArray path(argument.data(), qsizetype(argument.size()));
        if (!path.startsWith('/'))
            path = folder + '/' + path;
        scan.paths.append(path);
    }
    argc = kept;
    argv[kept] = nullptr;
    return scan;
}

QStringList pathTexts(const QList<QByteArray> &paths)
{
    QStringList texts;
    for (const QByteArray &path : paths)
        texts.append(path_text::fromBytes(path));
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = answerInformationOption(argc, argv))
        return *answered;
    const ScanArguments scan = takeScanArguments(argc, argv);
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
        if (instance.heldByAnotherCopy() && !scan.paths.isEmpty() &&
            beacon.askRunningCopyToScan(scan.paths)) {
            std::fprintf(stderr, "brindle: already running; it scans the paths given\n");
            return 0;
        }
        if (instance.heldByAnotherCopy() && scan.paths.isEmpty() && beacon.callRunningCopy()) {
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
        // The tray icon: the protection at a glance and a menu; the close box
        // still ends the program, as the window's own Exit does.
        TrayIcon tray(program);
        QObject::connect(&tray, &TrayIcon::windowRequested, &window, &MainWindow::bringToFront);
        QObject::connect(&tray, &TrayIcon::startScanRequested, &window, [&window] {
            window.bringToFront();
            window.startManualScan();
        });
        tray.show();
        QObject::connect(&beacon, &InstanceBeacon::showRequested, &window,
                         &MainWindow::bringToFront);
        // Paths from the file manager; a refusal (another scan runs) shows the
        // scan page, whose status box says why, as Start Scan does.
        const auto scanChosenPaths = [&program, &window](const QStringList &paths) {
            if (!program.scanPaths(paths))
                window.showScanPage();
        };
        QObject::connect(&beacon, &InstanceBeacon::scanRequested, &window, scanChosenPaths);
        // Started to scan some paths: they are scanned once the window shows.
        if (!scan.paths.isEmpty())
            QTimer::singleShot(
                0, &window, [scanChosenPaths, &scan] { scanChosenPaths(pathTexts(scan.paths)); });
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
