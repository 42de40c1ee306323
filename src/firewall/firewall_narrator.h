#pragma once

#include "firewall/blacklist_category.h"
#include "platform/tcp_table.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

namespace brindle {

class ConnectionBlocker;
class Prompts;
class SoundCue;
class StatusBox;

// Tells the user what the connection blocker does: it turns the blocker's
// signals into the firewall status box's lines (with their CR LF framing), the
// sound cues, the message box of a table that cannot be read, and the
// captions of the Main page and the Firewall page, which it words from the
// blocker's state. The program sends each to the firewall status box, the
// sound cues and its prompts.
class FirewallNarrator : public QObject {
    Q_OBJECT
public:
    explicit FirewallNarrator(const ConnectionBlocker &blocker, QLocale locale = QLocale::system(),
                              QObject *parent = nullptr);

    // Sends the lines to the status box, the cues (each obeys the sound mode)
    // to the sound cues and the messages to the prompts.
    void speakThrough(StatusBox &statusBox, SoundCue &sound, Prompts &prompts);

    QString mainStatusText() const; // the Main page's line (Label40)
    bool activationLinkVisible() const;
    QString pageStatusText() const;      // the Firewall page's line (Label66)
    QString connectionCountText() const; // Label62: empty until the first poll

Q_SIGNALS:
    // A line for the box, after a line end (StatusBox::append).
    void statusLine(const QString &line);
    // Text for the box, right after its last character (StatusBox::appendText).
    void statusText(const QString &text);
    void cue(const QString &fileName);
    void message(const QString &title, const QString &text);
    // A caption above changed.
    void captionsChanged();

private:
    void onSwitched();
    void onTurnedOnWithoutTheRight();
    void onBlacklistLoaded(BlacklistCategory category, const QString &problem,
                           qsizetype notUnderstood);
    void onTableRead(TcpTable::Read::Status status);
    void onDisconnected(const QString &entry, const QDateTime &when);
    void onNotDisconnected(const QString &entry, const TcpTable::Deletion &deletion);
    void onHelperFailed(const QString &reason);
    void lineOfItsOwn(const QString &line);

    const ConnectionBlocker &m_blocker;
    QLocale m_locale;
    bool m_lacksRightTold = false;
    TcpTable::Read::Status m_lastFailure = TcpTable::Read::Status::Ok;
};

} // namespace brindle
