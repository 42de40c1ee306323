#pragma once

#include "platform/shell.h"

#include <QList>

namespace brindle::test {

// Remembers every address it was asked to open, and opens nothing.
class RecordingShell final : public Shell {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace brindle::test
