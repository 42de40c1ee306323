#pragma once

#include "firewall/blacklist_category.h"
#include "firewall/connection_table_read.h"
#include "firewall/firewall_helper.h"
#include "platform/tcp_table.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace brindle {

class BlacklistSet;
class Clock;
class Prompts;
class SoundCue;
class StatusBox;

// The "Firewall": every poll reads the machine's TCP table (IPv4 and IPv6),
// lists the remote end of each connection and ends every connection whose
// remote address an entry of a loaded blacklist holds (the address itself or
// a range around it), logging each such entry in the firewall status box.
// It owns the captions that say whether it is on and the text of the
// connection view; the program runs its poll timer as pollEnabled() says.
// When the program lacks the right to end connections itself, a privileged
// helper ends them, and the poll finishes when the helper has answered.
class ConnectionBlocker : public QObject {
    Q_OBJECT
public:
    struct Services {
        TcpTable &table;
        BlacklistSet &blacklists;
        StatusBox &statusBox; // the firewall status box
        Prompts &prompts;
        SoundCue &soundCue;
        const Clock &clock;
        QLocale locale = QLocale::system();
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
    void StartUp();

    void TurnBlockerOn();
    void TurnBlockerOff();
    // One tick of the poll timer: the table read afresh into an empty list
    // and view, then the blacklisted connections ended (pollFinished).
    void BlockerPoll();
    // Adds the rows of the table to the remote list and the view.
    void ReadConnectionTable();
    // Ends the listed connections whose remote address is blacklisted.
    void DropBlacklistedConnections();
    // A list refilled from its file; the poll runs afterwards, whatever it did before.
    void LoadBlacklist(BlacklistCategory category);

    bool pollEnabled() const { return m_pollEnabled; }
    QString mainStatusText() const { return m_mainStatus; } // the Main page's line
    bool activationLinkVisible() const { return m_linkVisible; }
    QString pageStatusText() const { return m_pageStatus; } // the Firewall page's line
    QString connectionCountText() const { return m_connectionCount; }
    QString connectionViewText() const { return m_connectionView; }
    const QStringList &remoteList() const { return m_remoteList; }
    const QList<TcpRow> &connectionSnapshot() const { return m_snapshot; }

Q_SIGNALS:
    void pollEnabledChanged(bool enabled);
    void captionsChanged();
    void connectionViewChanged(const QString &text);
    // A poll has read the table and ended what it had to.
    void pollFinished();

private:
    enum class ReadPurpose { List, Poll };
    void startRead(ReadPurpose purpose);
    void finishRead(ReadPurpose purpose, ConnectionTableRead read);
    void setPollEnabled(bool enabled);
    void setOnOffCaptions(bool on);
    void tellTableFailure(TcpTable::Read::Status status);
    void endConnection(const TcpRow &row, const QString &entry, QSet<QByteArray> &ended);
    void tellDeletion(const TcpRow &row, const QString &entry, const TcpTable::Deletion &deletion,
                      QSet<QByteArray> &ended);
    void handOverToHelper(const QSet<QByteArray> &ended);
    void takeHelperAnswers(const QList<TcpTable::Deletion> &deletions);
    bool helperBatchPending() const { return !m_handedOver.isEmpty(); }
    void forgetVanishedRefusals();
    void appendToBox(const QString &text);
    static QByteArray connectionKey(const TcpRow &row);

    Services m_services;
    bool m_pollEnabled = false;
    bool m_busy = false;         // a read is being taken in; a message box of it may be open
    QThread *m_reader = nullptr; // the read under way on a worker thread
    bool m_listAfterRead = false;
    QList<TcpRow> m_snapshot;
    QStringList m_remoteList;
    QString m_connectionView;
    QString m_connectionCount;
    QString m_mainStatus;
    bool m_linkVisible = true;
    QString m_pageStatus;
    TcpTable::Read::Status m_lastFailure = TcpTable::Read::Status::Ok;
    QSet<QByteArray> m_refusalsReported;
    bool m_lacksRightTold = false;

    // A blacklisted connection and the entry that matched it.
    struct Match {
        TcpRow row;
        QString entry;
    };
    std::unique_ptr<FirewallHelper> m_helper; // none without a helper command
    QList<Match> m_handedOver; // this poll's matches from the first one the helper has to end
    QSet<QByteArray> m_endedDirectly; // ended in this poll before the hand-over
    QList<TcpRow> m_helperRows;       // the connections the helper was asked to end
    bool m_pollWaitsForHelper = false;
};

} // namespace brindle
