// The whole program with the Active Agent on, put together as app/main.cpp
// puts it together (real services, the main window shown), measured from
// inside:
//   bench_agent_program cpu PROGRAM_FOLDER PASSES
//     the real one-second timer; CPU time of the process (every thread) from
//     the end of the first pass to the end of pass 1 + PASSES, as a share of
//     one core, and the first pass's wall time;
//   bench_agent_program memory PROGRAM_FOLDER PASSES [stay]
//     each pass ticked as soon as the last one ended (a faster tick); the
//     resident memory after pass 100 and then every tenth of the way. With
//     "stay" the program goes on after the passes, its agent at the usual
//     tick, for a look at what a user sees after a day.
// The program folder holds the settings: "realtime.txt" ON and
// "Scanlocation.txt" naming the location (agent_bench.sh prepares it).
#include "platform/linux/windows/qt_prompts.h"
#include "program/program.h"
#include "real_services.h"
#include "ui/windows/main_window.h"

#include "process_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace brindle;

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

struct Run {
    enum class Mode { Cpu, Memory } mode;
    int passes = 0;
    int done = 0;
    bool stay = false;
    QElapsedTimer wall;
    double firstPassWall = 0;
    double cpuAfterFirst = 0;
    qint64 wallAfterFirstMs = 0;
    double memoryAfter100 = 0;
};

void onPassFinished(Run &run, Program &program)
{
    if (++run.done > run.passes + 1)
        return; // staying on
    if (run.done == 1) {
        run.firstPassWall = double(run.wall.elapsed()) / 1000;
        run.cpuAfterFirst = processCpuSeconds();
        run.wallAfterFirstMs = run.wall.elapsed();
        std::printf("first pass: %.3f s of wall time; %.3f s of CPU since the start\n",
                    run.firstPassWall, run.cpuAfterFirst);
        std::fflush(stdout);
    }
    if (run.mode == Run::Mode::Memory) {
        if (run.done == 100) {
            run.memoryAfter100 = residentMegabytes();
            std::printf("after pass 100: %.1f MB resident\n", run.memoryAfter100);
        } else if (run.done > 100 && run.done % std::max(1, run.passes / 10) == 0) {
            std::printf("after pass %d: %.1f MB resident (%+.1f MB)\n", run.done,
                        residentMegabytes(), residentMegabytes() - run.memoryAfter100);
            std::fflush(stdout);
        }
    }
    if (run.done == run.passes + 1) {
        const double cpu = processCpuSeconds() - run.cpuAfterFirst;
        const double wall = double(run.wall.elapsed() - run.wallAfterFirstMs) / 1000;
        std::printf("%d passes after the first: %.3f s of CPU in %.1f s (%.2f %% of one core)\n",
                    run.passes, cpu, wall, 100 * cpu / wall);
        if (run.mode == Run::Mode::Memory)
            std::printf("resident memory: %.1f MB, %+.1f MB since pass 100\n", residentMegabytes(),
                        residentMegabytes() - run.memoryAfter100);
        std::fflush(stdout);
        if (!run.stay)
            QCoreApplication::quit();
        return;
    }
    // The faster tick: the next pass as soon as this one is over.
    if (run.mode == Run::Mode::Memory)
        QTimer::singleShot(0, &program, [&program] { program.tickActiveAgent(); });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: bench_agent_program cpu|memory PROGRAM_FOLDER PASSES [stay]\n");
        return 2;
    }
    Run run;
    run.mode = qstrcmp(argv[1], "memory") == 0 ? Run::Mode::Memory : Run::Mode::Cpu;
    const QString programFolder = QString::fromLocal8Bit(argv[2]);
    run.passes = QByteArray(argv[3]).toInt();
    run.stay = argc > 4 && qstrcmp(argv[4], "stay") == 0;

    QtPrompts prompts;
    RealServices real(programFolder);
    const ProgramServices services = real.services(prompts);

    run.wall.start();
    Program program(services);
    MainWindow window(program);
    window.load();
    window.show();
    QObject::connect(&program, &Program::agentPassFinished, &program,
                     [&run, &program] { onPassFinished(run, program); });
    // The first pass starts at once instead of at the first tick.
    QTimer::singleShot(0, &program, [&run, &program] {
        run.wall.restart();
        program.tickActiveAgent();
    });
    return QApplication::exec();
}
