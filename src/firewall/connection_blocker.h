#pragma once

#include "firewall/blacklist_category.h"
#include "firewall/connection_table_read.h"
#include "firewall/firewall_helper.h"
#include "firewall/helper_hand_over.h"
#include "platform/tcp_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;

namespace brindle {

class Blacklist;
class BlacklistSet;
class Clock;

// Whether the user has switched the blocker on or off since start-up.
enum class BlockerSwitch { NotYetSwitched, On, Off };

// The "Firewall": every poll reads the machine's TCP table (IPv4 and IPv6),
// lists the remote end of each connection and ends every connection whose
// remote address an entry of a loaded blacklist holds (the address itself or
// a range around it). It writes no line, plays no cue and shows nothing: it
// reports what it does by its signals, which the FirewallNarrator words, and
// keeps its state typed; the program runs its poll timer as pollEnabled()
// says. When the program lacks the right to end connections itself, a
// privileged helper ends them, and the poll finishes when the helper has
// answered.
class ConnectionBlocker : public QObject {
    Q_OBJECT
public:
    struct Services {
        TcpTable &table;
        BlacklistSet &blacklists;
        const Clock &clock;
        QLocale locale = QLocale::system(); // for the view's times of day
        // The program reads the table on a worker thread, since a large
        // table takes longer than a window may wait; tests read in place.
        bool readInBackground = false;
        // Ends connections when the table refuses for want of the right;
        // no helper when its path is empty.
        FirewallHelperCommand helper = {};
    };

    static constexpr int kPollIntervalMs = 10000;

    explicit ConnectionBlocker(Services services, QObject *parent = nullptr);
    ~ConnectionBlocker() override;

    // Start-up: the lists emptied, the poll stopped, the table read once so
    // that the view shows the connections although the blocker is off.
    void startUp();

    void turnBlockerOn();
    void turnBlockerOff();
    // One tick of the poll timer: the table read afresh into an empty list
    // and view, then the blacklisted connections ended (pollFinished).
    void poll();
    // Adds the rows of the table to the remote list and the view.
    void readConnectionTable();
    // Ends the listed connections whose remote address is blacklisted.
    void dropBlacklistedConnections();
    void endConnectionsListedIn(const Blacklist &list, QSet<QByteArray> &ended);
    // A list refilled from its file; the poll runs afterwards, whatever it did before.
    void loadBlacklist(BlacklistCategory category);

    bool pollEnabled() const { return m_pollEnabled; }
    BlockerSwitch switchState() const { return m_switch; }
    // How many connections the last poll listed; nothing before the first.
    std::optional<qsizetype> polledConnectionCount() const { return m_polledCount; }
    QString connectionViewText() const { return m_connectionView; }
    const QStringList &remoteList() const { return m_remoteList; }
    const QList<TcpRow> &connectionSnapshot() const { return m_snapshot; }

Q_SIGNALS:
    void pollEnabledChanged(bool enabled);
    // The user turned the blocker on or off (switchState() tells which).
    void switched();
    // Turned on by a program that may not end connections and has no helper.
    void turnedOnWithoutTheRight();
    // A list was loaded from its file: why it could not be read (empty when
    // it was), and how many of its entries name no address.
    void blacklistLoaded(brindle::BlacklistCategory category, const QString &problem,
                         qsizetype notUnderstood);
    // The feed lists were loaded beside it: one line per feed.
    void feedsLoaded(const QStringList &lines);
    // A read of the table was taken in, whether or not it succeeded.
    void tableRead(brindle::TcpTable::Read::Status status);
    void connectionViewChanged(const QString &text);
    // A poll has listed its connections (polledConnectionCount()).
    void connectionsCounted();
    // A connection that the entry holds was ended, or had been ended in this poll.
    void disconnected(const QString &entry, const QDateTime &when);
    // The system would not end a connection the entry holds; said once for
    // each connection while it stays in the table.
    void notDisconnected(const QString &entry, const brindle::TcpTable::Deletion &deletion);
    // Why the helper cannot be used; once for each failure.
    void helperFailed(const QString &reason);
    // A poll has read the table and ended what it had to.
    void pollFinished();

private:
    enum class ReadPurpose { List, Poll };
    void startRead(ReadPurpose purpose);
    void finishRead(ReadPurpose purpose, ConnectionTableRead read);
    void setPollEnabled(bool enabled);
    void setSwitch(BlockerSwitch state);
    void endConnection(const TcpRow &row, const QString &entry, QSet<QByteArray> &ended);
    void tellDeletion(const TcpRow &row, const QString &entry, const TcpTable::Deletion &deletion,
                      QSet<QByteArray> &ended);
    // The matches the helper has answered for, in order, with the connections
    // the poll ended before the hand-over (and then those the helper ended).
    void tellHandedOver(const QList<HelperHandOver::Match> &matches,
                        QHash<QByteArray, TcpTable::Deletion> answers, QSet<QByteArray> ended);
    bool helperBatchPending() const { return m_handOver && m_handOver->pending(); }
    void forgetVanishedRefusals();

    Services m_services;
    bool m_pollEnabled = false;
    BlockerSwitch m_switch = BlockerSwitch::NotYetSwitched;
    bool m_busy = false;         // a read is being taken in; a message box of it may be open
    QThread *m_reader = nullptr; // the read under way on a worker thread
    bool m_listAfterRead = false;
    QList<TcpRow> m_snapshot;
    QStringList m_remoteList;
    QString m_connectionView;
    std::optional<qsizetype> m_polledCount;
    QSet<QByteArray> m_refusalsReported;
    std::unique_ptr<HelperHandOver> m_handOver; // none without a helper command
    bool m_pollWaitsForHelper = false;          // the poll finishes when the helper has answered
};

} // namespace brindle
