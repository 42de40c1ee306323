#pragma once

#include "platform/music_output.h"

#include <QStringList>

namespace brindle::test {

// Writes down every call as a short line ("load /x.mp3", "play", "from 0",
// "pause", "unload") and answers loads with `loadResult`.
class RecordingMusicOutput final : public MusicOutput {
public:
    LoadResult load(const QString &filePath) override
    {
        calls.append(QStringLiteral("load ") + filePath);
        return loadResult;
    }
    void play() override { calls.append(QStringLiteral("play")); }
    void playFrom(qint64 milliseconds) override
    {
        calls.append(QStringLiteral("from ") + QString::number(milliseconds));
    }
    void pause() override { calls.append(QStringLiteral("pause")); }
    void unload() override { calls.append(QStringLiteral("unload")); }

    LoadResult loadResult = LoadResult::Loaded;
    QStringList calls;
};

} // namespace brindle::test
