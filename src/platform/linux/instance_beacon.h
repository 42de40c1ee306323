#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace brindle {

struct ScanRequestReading;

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
    // For a second start given paths to scan: asks the running copy to show
    // its window and scan them. The paths are bytes, as the command line gave
    // them, and must be absolute: the running copy has a folder of its own.
    // True when it answered within `timeoutMs`.
    bool askRunningCopyToScan(const QList<QByteArray> &paths, int timeoutMs = 3000) const;

    // The most paths one call carries, and the longest one: a caller that
    // sends more is not answered.
    static constexpr qsizetype kMaxScanPaths = 100000;
    static constexpr qsizetype kMaxPathBytes = 4096;

    // One socket per program folder and user.
    static QString socketPathFor(const QString &programFolder);

Q_SIGNALS:
    void showRequested();
    // Paths (as path_text holds them) a second start asked to scan.
    void scanRequested(const QStringList &paths);

private:
    void answer();
    bool takeLine(QLocalSocket &caller, ScanRequestReading &reading, const QByteArray &line);
    bool call(const QByteArray &request, const QByteArray &reply, int timeoutMs) const;

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

} // namespace brindle
