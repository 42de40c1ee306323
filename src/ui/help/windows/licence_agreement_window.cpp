#include "ui/help/windows/licence_agreement_window.h"

#include "core/windows/link_button.h"
#include "platform/shell.h"
#include "ui/help/help_texts.h"
#include "ui/help/windows/help_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

LicenceAgreementWindow::LicenceAgreementWindow(Shell &shell, QString programFolder, QWidget *parent)
    : HelpWindow(QStringLiteral("EULA"),
                 QStringLiteral("Brindle Antivirus and Spyware Scanner - E.U.L.A"),
                 helpstyle::Border::FixedSingle, parent),
      m_shell(shell), m_programFolder(std::move(programFolder))
{

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *menu = new QMenuBar(this);
    connect(menu->addAction(QStringLiteral("Close EULA")), &QAction::triggered, this,
            &QWidget::hide);
    outer->setMenuBar(menu);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    QPlainTextEdit *agreement = helpstyle::readOnlyTextBox(
        QStringLiteral("txtLicence"), HelpTexts::licenceAgreement(), helpstyle::arial(12), this);
    agreement->setFixedSize(600, 300);
    column->addWidget(agreement);

    LinkButton *documentation =
        helpstyle::oneLineLink(QStringLiteral("lblDocumentation"),
                               QStringLiteral("For documentation about this program click here"),
                               helpstyle::arial(11.25, true), this);
    connect(documentation, &QPushButton::clicked, this,
            [this] { m_shell.open(HelpTexts::documentation(m_programFolder)); });
    column->addWidget(documentation);
    column->addWidget(makeTip());

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = new QPushButton(QStringLiteral("Click here to close E.U.L.A"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    outer->addLayout(column);
    helpstyle::fixSize(*this);
}

QWidget *LicenceAgreementWindow::makeTip()
{
    auto *tip = new QFrame(this);
    tip->setObjectName(QStringLiteral("frameTip"));
    tip->setFrameShape(QFrame::StyledPanel);
    tip->setStyleSheet(QStringLiteral(
        "QFrame#frameTip { background: #fffbe6; border: 1px solid #d8c27a; border-radius: 4px; }"));
    auto *lines = new QVBoxLayout(tip);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(3);
    const QString quote = QStringLiteral("\"");
    const QStringList texts{
        QStringLiteral("Tip: If you would like to turn off the sounds, follow the instructions "
                       "below."),
        QStringLiteral("On the main antivirus screen click on ") + quote +
            QStringLiteral("Help / Options") + quote,
        QStringLiteral("From the menu that appears click on ") + quote +
            QStringLiteral("Sounds / Audio Notification Options") + quote,
        QStringLiteral("From the sound options menu, click on whether you want to diable sounds "
                       "temporaily, or permanently. You can also turn the sounds back on here as "
                       "well."),
    };
    for (const QString &text : texts) {
        auto *line = new QLabel(text, tip);
        line->setWordWrap(true);
        line->setFont(helpstyle::arial(9, text.startsWith(u"Tip:")));
        lines->addWidget(line);
    }
    return tip;
}

} // namespace brindle
