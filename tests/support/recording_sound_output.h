#pragma once

#include "platform/sound_output.h"

#include <QFileInfo>
#include <QStringList>

namespace brindle::test {

// Remembers the file name of every sound it was asked to play.
class RecordingSoundOutput final : public SoundOutput {
public:
    void playWav(const QString &filePath) override
    {
        played.append(QFileInfo(filePath).fileName());
    }
    QStringList played;
};

} // namespace brindle::test
