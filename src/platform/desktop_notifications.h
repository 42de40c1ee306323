#pragma once

#include <QObject>
#include <QString>

namespace brindle {

// The desktop's notifications: a short notice shown outside the program's
// windows, for what the user should learn while working elsewhere.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString summary;     // one short line
        QString body;        // plain text
        QString actionLabel; // the notice's one action, where the desktop offers actions
    };

    using QObject::QObject;

    // Shows the notice. Without a desktop that shows notices nothing happens.
    virtual void notify(const Notice &notice) = 0;

Q_SIGNALS:
    // The user chose the action of a notice this object raised.
    void actionChosen();
};

} // namespace brindle
