// Opens a song through the MCI interpreter as the player does ("open" then
// "play"), closes it, and repeats; prints the median and the slowest
// open-and-play in milliseconds. The GUI thread waits this long when the user picks a song.
//   bench_open_song FILE [ROUNDS]
#include "livehelp/player/mci_command.h"
#include "livehelp/player/mci_interpreter.h"
#include "platform/linux/sdl_music_output.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace brindle;

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString open = QStringLiteral("open ") + mciQuoted(QString::fromLocal8Bit(argv[1])) +
                         QStringLiteral(" type MPEGVideo Alias MP3Play");
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);
    SdlMusicOutput music;
    MciInterpreter mci(music);
    std::vector<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (mci.sendString(open) != 0 || mci.sendString(QStringLiteral("play MP3Play")) != 0) {
            std::fprintf(stderr, "cannot play %s\n", argv[1]);
            return 1;
        }
        times.push_back(timer.nsecsElapsed());
        mci.sendString(QStringLiteral("close MP3Play"));
    }
    std::sort(times.begin(), times.end());
    std::printf("open and play: median %.2f ms, slowest %.2f ms\n",
                double(times[times.size() / 2]) / 1e6, double(times.back()) / 1e6);
    return 0;
}
