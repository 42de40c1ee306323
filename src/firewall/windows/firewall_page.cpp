#include "firewall/windows/firewall_page.h"

#include "core/status_box.h"
#include "core/windows/picture_button.h"
#include "core/windows/status_box_view.h"
#include "core/windows/twips_layout.h"
#include "firewall/blacklist_set.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace brindle {

using namespace page_measures;

namespace {

constexpr int kInternetWidth = 5600;

} // namespace

FirewallPage::FirewallPage(const TwipsLayout &layout, const StatusBox &firewallStatusBox,
                           const ConnectionBlocker &blocker, const FirewallNarrator &narrator,
                           const BlacklistSet &blacklists, QWidget *parent)
    : QWidget(parent), m_blocker(blocker), m_narrator(narrator), m_blacklists(blacklists)
{
    setObjectName(QStringLiteral("FirewallPage"));
    buildInternetStatus(layout, firewallStatusBox);
    buildSettings(layout);

    connect(&m_narrator, &FirewallNarrator::captionsChanged, this,
            &FirewallPage::showBlockerCaptions);
    connect(&m_blocker, &ConnectionBlocker::connectionViewChanged, this, [this] {
        m_connectionsStale = true;
        if (isVisible())
            showConnections();
    });
    connect(&m_blacklists, &BlacklistSet::captionsChanged, this,
            &FirewallPage::showBlacklistCounts);
    showBlockerCaptions();
    showBlacklistCounts();
}

void FirewallPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_connectionsStale)
        showConnections();
}

void FirewallPage::showConnections()
{
    // Thousands of lines take the text box a while to lay out, so a hidden
    // page waits until it is shown.
    m_connectionsStale = false;
    m_connections->setPlainText(QString(m_blocker.connectionViewText())
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void FirewallPage::showBlockerCaptions()
{
    m_pageStatus->setText(m_narrator.pageStatusText());
    m_connectionCount->setText(m_narrator.connectionCountText());
}

void FirewallPage::showBlacklistCounts()
{
    const BlacklistCategory order[] = {BlacklistCategory::Spyware,
                                       BlacklistCategory::BanksCorporations,
                                       BlacklistCategory::Microsoft};
    for (int i = 0; i < m_blacklistCounts.size(); ++i)
        m_blacklistCounts[i]->setText(m_blacklists.countCaption(order[i]));
    m_feedCount->setText(m_blacklists.feedCountCaption());
}

void FirewallPage::buildInternetStatus(const TwipsLayout &layout,
                                       const StatusBox &firewallStatusBox)
{
    const int height = kCompactPageHeight;
    auto *internet = new QGroupBox(QStringLiteral("Internet Status"), this);
    internet->setObjectName(QStringLiteral("Frame5"));
    layout.place(internet, 0, 0, kInternetWidth, height);
    m_pageStatus = makeLabel(QStringLiteral("Label66"), QString(), internet);
    m_pageStatus->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout.place(m_pageStatus, 120, 300, 3000, 260);
    auto *connectionsCaption =
        makeLabel(QStringLiteral("Label61"),
                  QStringLiteral("Current IP Addresses Connected To Your PC:"), internet);
    layout.place(connectionsCaption, 120, 640, 4500, 240);
    m_connectionCount = makeLabel(QStringLiteral("Label62"), QString(), internet);
    layout.place(m_connectionCount, 4620, 640, kInternetWidth - 4740, 240);
    buildConnectionViewHeaders(layout, internet);
    m_connections = new QPlainTextEdit(internet);
    m_connections->setObjectName(QStringLiteral("Txtconnect"));
    m_connections->setReadOnly(true);
    m_connections->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_connections->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout.place(m_connections, 120, 1140, kInternetWidth - 240, 1340);
    // A screen reader names each text box by the caption above it.
    connectionsCaption->setBuddy(m_connections);
    auto *disconnected = makeLabel(
        QStringLiteral("Label63"),
        QStringLiteral("IP Addresses That Have Been Disconnected From Your PC:"), internet);
    layout.place(disconnected, 120, 2560, kInternetWidth - 240, 260);
    auto *actions =
        new StatusBoxView(QStringLiteral("txtAction"), firewallStatusBox, Qt::AlignLeft, internet);
    layout.place(actions, 120, 2840, kInternetWidth - 240, height - 2840 - 560);
    disconnected->setBuddy(actions);

    using Style = PictureButton::Style;
    constexpr int kButtonWidth = 2000;
    auto *options = new PictureButton(QStringLiteral("Image20"),
                                      QStringLiteral("Blacklist Options"), Style::Action, internet);
    layout.place(options, 120, height - 480, kButtonWidth, 330);
    connect(options, &QPushButton::clicked, this, &FirewallPage::optionsRequested);
    auto *deactivate = new PictureButton(
        QStringLiteral("Image21"), QStringLiteral("Deactivate Firewall"), Style::Danger, internet);
    // Beside the line it changes.
    layout.place(deactivate, kInternetWidth - 120 - 2300, 240, 2300, 330);
    connect(deactivate, &QPushButton::clicked, this, &FirewallPage::turnOffRequested);
    auto *clear = new PictureButton(QStringLiteral("Image33"), QStringLiteral("Clear Status Box"),
                                    Style::Bar, internet);
    layout.place(clear, kInternetWidth - 120 - kButtonWidth, height - 480, kButtonWidth, 330);
    connect(clear, &QPushButton::clicked, this, &FirewallPage::clearStatusRequested);
}

void FirewallPage::buildConnectionViewHeaders(const TwipsLayout &layout, QWidget *internet)
{
    // Over the parts of a line of the view, as far as they stand in the same
    // place on every line: the time, the address, the protocol written out in
    // hyphens, and the port at the end.
    struct Header {
        const char16_t *name;
        const char16_t *text;
        int left;
        int width;
    };
    const Header headers[] = {
        {u"ConnectionViewTimeHeader", u"Time: ", 120, 900},
        {u"ConnectionViewAddressHeader", u"IP Address:", 1020, 1080},
        {u"ConnectionViewProtocolHeader", u"Connection Protocol:", 2160, 1920},
        {u"ConnectionViewPortHeader", u"Remote Port:", 4120, kInternetWidth - 4360},
    };
    for (const Header &header : headers) {
        auto *label =
            makeLabel(QString::fromUtf16(header.name), QString::fromUtf16(header.text), internet);
        label->setWordWrap(false);
        layout.place(label, header.left, 900, header.width, 240);
    }
}

void FirewallPage::buildSettings(const TwipsLayout &layout)
{
    const int height = kCompactPageHeight;
    // The frame's caption is too long for a frame title, so it heads the frame
    // as a wrapped line of its own.
    auto *settings = new QGroupBox(this);
    settings->setObjectName(QStringLiteral("Frame6"));
    settings->setAccessibleName(
        QStringLiteral("Settings (You can increase  your firewall protection by adding more black "
                       "lists) See Options"));
    layout.place(settings, kInternetWidth + 120, 0, kContentWidth - kInternetWidth - 120, height);
    const int settingsWidth = kContentWidth - kInternetWidth - 360;
    auto *settingsCaption =
        makeLabel(QStringLiteral("Label65"), settings->accessibleName(), settings);
    settingsCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout.place(settingsCaption, 120, 120, settingsWidth, 900);
    auto *blocked = makeLabel(QStringLiteral("Label79"),
                              QStringLiteral("Number of IP Addresses Blocked: "), settings);
    layout.place(blocked, 120, 1140, settingsWidth, 300);
    const char16_t *countNames[] = {u"Label76", u"Label77", u"Label78"};
    for (int i = 0; i < 3; ++i) {
        auto *count = makeLabel(QString::fromUtf16(countNames[i]), {}, settings);
        layout.place(count, 240, 1500 + i * 300, settingsWidth - 120, 280);
        m_blacklistCounts.append(count);
    }
    // The definition set's feed lists, counted under the user's three lists.
    m_feedCount = makeLabel(QStringLiteral("FeedListCount"), {}, settings);
    layout.place(m_feedCount, 240, 1500 + 3 * 300, settingsWidth - 120, 280);
    auto *version = makeLabel(QStringLiteral("Label81"),
                              QStringLiteral("Brindle Firewall Version 1.5"), settings);
    layout.place(version, 120, height - 480, settingsWidth, 300);
}

} // namespace brindle
