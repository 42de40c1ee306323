#pragma once

#include "firewall/address_span_set.h"
#include "platform/tcp_table.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace brindle {

// How the program starts its helper: the launcher that gives it the right,
// then the helper itself.
struct FirewallHelperCommand {
    QString helper;       // the helper executable; empty when the program has none
    QStringList launcher; // put before the helper, {"pkexec"}; empty runs it directly

    // The helper beside the executable (a build tree) or else the installed
    // one, started through pkexec.
    static FirewallHelperCommand find(const QString &executableFolder);
};

// The privileged helper that ends connections for a program that lacks
// CAP_NET_ADMIN itself. It is started on first use, so that the user is
// asked for a password only when a blacklisted connection has to end; the
// one process then serves every later batch until this object goes. It is
// spoken to over a socket pair given to it as standard input and output,
// whose end here no child inherits and no other process can open, so that
// only this program is heard and its end tells the helper to exit. Each batch
// carries the spans of the loaded blacklists, sent again when they change:
// the helper ends nothing outside them.
class FirewallHelper : public QObject {
    Q_OBJECT
public:
    explicit FirewallHelper(FirewallHelperCommand command, QObject *parent = nullptr);
    ~FirewallHelper() override;

    // False once the helper could not be started, was refused or misbehaved,
    // until allowAgain(): a refused password is not asked for at every poll.
    bool available() const { return m_state != State::Unavailable; }
    void allowAgain();

    // Asks for the connections to end, one batch at a time, with what the
    // loaded blacklists hold: answered() follows, at once or when the helper
    // has answered.
    void end(const QList<TcpRow> &rows, const AddressSpanSet &blacklisted);

Q_SIGNALS:
    // The outcome for each row of the batch, in order; rows the helper could
    // not be asked about are NotPermitted.
    void answered(const QList<TcpTable::Deletion> &deletions);
    // Why the helper cannot be used; said once for each failure.
    void failed(const QString &reason);

private:
    enum class State { Stopped, Starting, Ready, Unavailable };

    void start();
    void sendBatch();
    void takeHeld(const QByteArray &line);
    void readOutput();
    void takeLine(const QByteArray &line);
    void takeAnswer(const QByteArray &line);
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailedToStart();
    void fail(const QString &reason);
    void closeChannel();
    void stopProcess();
    QString firstErrorLine();

    FirewallHelperCommand m_command;
    State m_state = State::Stopped;
    QProcess *m_process = nullptr;
    QLocalSocket *m_channel = nullptr; // the program's end of the helper's socket pair
    AddressSpanSet m_held;             // the spans the running helper holds
    AddressSpanSet m_batchSpans;       // the spans this batch is judged by
    bool m_awaitingHeld = false;       // the spans went out; their answer comes first
    QList<TcpRow> m_batch;
    QList<TcpTable::Deletion> m_answers;
};

} // namespace brindle
