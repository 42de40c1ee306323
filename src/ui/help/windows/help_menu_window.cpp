#include "ui/help/windows/help_menu_window.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "platform/shell.h"
#include "ui/help/help_texts.h"
#include "ui/help/support_addresses.h"
#include "ui/help/windows/help_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brindle {

HelpMenuWindow::HelpMenuWindow(Shell &shell, QString programFolder, QWidget *parent)
    : HelpWindow(QStringLiteral("Help2"), QStringLiteral("Help /Options  Menu"),
                 helpstyle::Border::SizableTool, parent),
      m_shell(shell), m_programFolder(std::move(programFolder))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(6);

    auto *heading = new QLabel(QStringLiteral("Options:"), this);
    heading->setFont(helpstyle::arial(12, true));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::accentDark.name()));
    column->addWidget(heading);

    const auto opens = [this](const QUrl &target) {
        return [this, target] { m_shell.open(target); };
    };
    connect(addLink(QStringLiteral("linkForums"), QStringLiteral("Offical Help / Support Forums")),
            &QPushButton::clicked, this, opens(SupportAddresses::forumPage()));
    connect(addLink(QStringLiteral("linkLicence"), QStringLiteral("End  User Licence Agreement ")),
            &QPushButton::clicked, this, &HelpMenuWindow::licenceRequested);
    connect(addLink(QStringLiteral("linkSounds"),
                    QStringLiteral("Sounds / Audio Notification Options")),
            &QPushButton::clicked, this, &HelpMenuWindow::soundOptionsRequested);
    connect(addLink(QStringLiteral("linkSettings"),
                    QStringLiteral("Settings: Active Agent, Updates, Quarantine, Folders")),
            &QPushButton::clicked, this, &HelpMenuWindow::settingsRequested);
    connect(addLink(QStringLiteral("linkAbout"), QStringLiteral("About this Program.")),
            &QPushButton::clicked, this, &HelpMenuWindow::aboutRequested);
    // Nothing else leads to the help section, so it has its entry here.
    connect(addLink(QStringLiteral("linkHelpSection"), QStringLiteral("Help and Information")),
            &QPushButton::clicked, this, &HelpMenuWindow::helpSectionRequested);
    connect(addLink(QStringLiteral("linkDocumentation"),
                    QStringLiteral("Documentation About this Program")),
            &QPushButton::clicked, this, opens(HelpTexts::documentation(m_programFolder)));
    column->addStretch();

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = new PictureButton(QStringLiteral("Help2Close"), QStringLiteral("Close"),
                                    PictureButton::Style::Action, this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addWidget(close);
    column->addSpacing(6);
    column->addLayout(closeRow);
}

LinkButton *HelpMenuWindow::addLink(const QString &objectName, const QString &caption)
{
    LinkButton *link = helpstyle::oneLineLink(objectName, caption, helpstyle::arial(12), this);
    layout()->addWidget(link);
    return link;
}

} // namespace brindle
