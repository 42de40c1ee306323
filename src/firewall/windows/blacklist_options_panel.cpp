#include "firewall/windows/blacklist_options_panel.h"

#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "firewall/blacklist_set.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brindle {

namespace {

struct RowNames {
    const char16_t *loadButton;
    const char16_t *loadCaption;
    const char16_t *status;
    const char16_t *unloadButton;
    const char16_t *unloadCaption;
};

RowNames namesOf(BlacklistCategory category)
{
    switch (category) {
    case BlacklistCategory::Microsoft:
        return {u"Command5", u"Microsoft", u"Label51", u"Command7", u"Unload Microsoft"};
    case BlacklistCategory::Spyware:
        return {u"Command3", u"Spyware", u"Label50", u"Command8", u"Unload Spyware"};
    case BlacklistCategory::BanksCorporations:
        break;
    }
    return {u"Command4", u"Corporations / Banks", u"Label47", u"Command9",
            u"Unload Corporations / Banks"};
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

} // namespace

BlacklistOptionsPanel::BlacklistOptionsPanel(const BlacklistSet &blacklists, QWidget *parent)
    : QWidget(parent), m_blacklists(blacklists)
{
    setObjectName(QStringLiteral("BlacklistOptions"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xe8, 0xee, 0xf5));
    setPalette(colours);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    auto *caption =
        heading(QStringLiteral("Firewall Blacklist Options: Here you can customize your "
                               "level of firewall protecting by adding more lists."),
                this);
    caption->setObjectName(QStringLiteral("Label46"));
    caption->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1;").arg(theme::accentDark.name()));
    column->addWidget(caption);

    // Two column pairs: Microsoft and Spyware on the left, Banks/Corporations
    // on the right, each row with its load button, status and unload button.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (const int pair : {0, 4}) {
        grid->addWidget(heading(QStringLiteral("List Name:"), this), 0, pair);
        grid->addWidget(heading(QStringLiteral("List Status:"), this), 0, pair + 1);
    }
    addRow(grid, 1, 0, BlacklistCategory::Microsoft);
    addRow(grid, 2, 0, BlacklistCategory::Spyware);
    addRow(grid, 1, 4, BlacklistCategory::BanksCorporations);
    grid->setColumnMinimumWidth(3, 8);

    using Style = PictureButton::Style;
    auto *unloadAll = new PictureButton(QStringLiteral("Command6"),
                                        QStringLiteral("Unload ALL Lists"), Style::Danger, this);
    auto *close = new PictureButton(QStringLiteral("Command2"),
                                    QStringLiteral("Close List Options"), Style::Bar, this);
    grid->addWidget(unloadAll, 2, 4, 1, 2);
    grid->addWidget(close, 2, 6);
    column->addLayout(grid);
    column->addStretch(1);

    connect(unloadAll, &QPushButton::clicked, this, &BlacklistOptionsPanel::unloadAllRequested);
    connect(close, &QPushButton::clicked, this, &BlacklistOptionsPanel::closeRequested);
    connect(&m_blacklists, &BlacklistSet::captionsChanged, this,
            &BlacklistOptionsPanel::showStatuses);
    showStatuses();
}

void BlacklistOptionsPanel::addRow(QGridLayout *grid, int row, int column,
                                   BlacklistCategory category)
{
    using Style = PictureButton::Style;
    const RowNames names = namesOf(category);
    auto *load = new PictureButton(QString::fromUtf16(names.loadButton),
                                   QString::fromUtf16(names.loadCaption), Style::Action, this);
    auto *status = new QLabel(this);
    status->setObjectName(QString::fromUtf16(names.status));
    status->setMinimumWidth(status->fontMetrics().horizontalAdvance(BlacklistSet::unloadedText()) +
                            8);
    auto *unload = new PictureButton(QString::fromUtf16(names.unloadButton),
                                     QString::fromUtf16(names.unloadCaption), Style::Bar, this);
    grid->addWidget(load, row, column);
    grid->addWidget(status, row, column + 1);
    grid->addWidget(unload, row, column + 2);
    m_statusLabels[blacklistIndex(category)] = status;

    connect(load, &QPushButton::clicked, this,
            [this, category] { Q_EMIT loadRequested(category); });
    connect(unload, &QPushButton::clicked, this,
            [this, category] { Q_EMIT unloadRequested(category); });
}

void BlacklistOptionsPanel::showStatuses()
{
    for (const BlacklistCategory category : kAllBlacklists) {
        QLabel *label = m_statusLabels[blacklistIndex(category)];
        const QString status = m_blacklists.listStatus(category);
        label->setText(status);
        const QColor colour =
            status == BlacklistSet::loadedText() ? QColor(0x1b, 0x7a, 0x35) : theme::alert;
        label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour.name()));
    }
}

} // namespace brindle
