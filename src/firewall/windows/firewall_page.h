#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace brindle {

class BlacklistSet;
class ConnectionBlocker;
class FirewallNarrator;
class StatusBox;
class TwipsLayout;

// The Firewall page: the "Internet Status" frame with the connections, the
// firewall status box and the buttons that switch the blocker off and open
// the blacklist options, and the settings frame with the blacklist counts.
class FirewallPage : public QWidget {
    Q_OBJECT
public:
    FirewallPage(const TwipsLayout &layout, const StatusBox &firewallStatusBox,
                 const ConnectionBlocker &blocker, const FirewallNarrator &narrator,
                 const BlacklistSet &blacklists, QWidget *parent);

Q_SIGNALS:
    // "Blacklist Options": the window grows to show the options panel.
    void optionsRequested();
    // "Clear Status Box": the firewall status box goes back to its header.
    void clearStatusRequested();
    // "Deactivate Firewall".
    void turnOffRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showConnections();
    void buildInternetStatus(const TwipsLayout &layout, const StatusBox &firewallStatusBox);
    void buildConnectionViewHeaders(const TwipsLayout &layout, QWidget *internet);
    void buildSettings(const TwipsLayout &layout);
    void showBlockerCaptions();
    void showBlacklistCounts();

    const ConnectionBlocker &m_blocker;
    const FirewallNarrator &m_narrator;
    const BlacklistSet &m_blacklists;
    QLabel *m_pageStatus = nullptr;          // Label66
    QLabel *m_connectionCount = nullptr;     // Label62
    QPlainTextEdit *m_connections = nullptr; // Txtconnect
    bool m_connectionsStale = false;
    QList<QLabel *> m_blacklistCounts; // Label76, Label77, Label78
    QLabel *m_feedCount = nullptr;     // the feed lists' entries, beside those three
};

} // namespace brindle
