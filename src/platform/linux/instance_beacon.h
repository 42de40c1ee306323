#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace brindle {

// Lets a second start of the program reach the copy that already runs on the
// same program folder, so that the running copy brings its window to the
// front instead of the user seeing a refusal only. The channel is a local
// socket in the user's runtime folder, which only that user can open.
class InstanceBeacon final : public QObject {
    Q_OBJECT
public:
    explicit InstanceBeacon(const QString &programFolder, QObject *parent = nullptr);

    // For the running copy, which holds the program folder's lock: starts
    // answering calls. A socket left by a copy that crashed is replaced.
    bool listen();

    // For a second start: asks the running copy to show its window. True when
    // it answered within `timeoutMs`.
    bool callRunningCopy(int timeoutMs = 3000) const;

    // One socket per program folder and user.
    static QString socketPathFor(const QString &programFolder);

Q_SIGNALS:
    void showRequested();

private:
    void answer();

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

} // namespace brindle
