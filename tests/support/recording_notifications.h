#pragma once

#include "platform/desktop_notifications.h"

#include <QList>

namespace brindle::test {

// Remembers every notice it was asked to show, and shows nothing; a test
// plays the user choosing a notice's action with chooseAction().
class RecordingNotifications final : public DesktopNotifications {
public:
    void notify(const Notice &notice) override { notices.append(notice); }
    void chooseAction() { Q_EMIT actionChosen(); }
    QList<Notice> notices;
};

} // namespace brindle::test
