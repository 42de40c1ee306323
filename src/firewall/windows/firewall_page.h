#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace brindle {

class StatusBox;
class TwipsLayout;

// The Firewall page: the "Internet Status" frame with the connections and the
// firewall status box, and the settings frame with the blacklist counts.
class FirewallPage : public QWidget {
    Q_OBJECT
public:
    FirewallPage(const TwipsLayout &layout, StatusBox &firewallStatusBox, QWidget *parent);

    // The three counts in the order Spyware, Banks/Corporations, Microsoft.
    void setBlacklistCounts(const QList<qint64> &counts);

Q_SIGNALS:
    void optionsRequested();

private:
    void buildInternetStatus(const TwipsLayout &layout, StatusBox &firewallStatusBox);
    void buildSettings(const TwipsLayout &layout);

    QList<QLabel *> m_blacklistCounts;
};

} // namespace brindle
