#include "ui/help/windows/about_window.h"

#include "core/sound_cue.h"
#include "core/windows/link_button.h"
#include "core/windows/theme.h"
#include "platform/shell.h"
#include "ui/help/support_addresses.h"
#include "ui/help/windows/help_style.h"
#include "ui/help/windows/program_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace brindle {

AboutWindow::AboutWindow(const SoundCue &cue, Shell &shell, QWidget *parent)
    : HelpWindow(QStringLiteral("About"),
                 QStringLiteral("About  Brindle Antivirus and Antispyware"),
                 helpstyle::Border::FixedTool, parent),
      m_cue(cue), m_shell(shell)
{

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    row->addWidget(new ProgramIcon(64, this), 0, Qt::AlignTop);
    row->addWidget(makeTexts());
    column->addLayout(row);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addWidget(close);
    column->addSpacing(10);
    column->addLayout(closeRow);
    helpstyle::fixSize(*this);
}

QWidget *AboutWindow::makeTexts()
{
    auto *texts = new QWidget(this);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const auto addLabel = [&](const QString &text, const QFont &font) {
        auto *label = new QLabel(text, texts);
        label->setFont(font);
        label->setWordWrap(true);
        label->setFixedWidth(330);
        column->addWidget(label);
    };
    addLabel(QStringLiteral("Brindle Antivirus and Antispyware "), helpstyle::arial(11.25, true));
    addLabel(QStringLiteral("Version: 3.3.1"), helpstyle::arial(9));
    column->addSpacing(6);
    addLabel(
        QStringLiteral("The author of this program takes no reponsiblity for any usage of this "
                       "program."),
        helpstyle::arial(9));
    addLabel(QStringLiteral("Comments and Questions can be emailed to "), helpstyle::arial(9));
    LinkButton *mail = helpstyle::oneLineLink(
        QStringLiteral("lblMail"), SupportAddresses::makerMail(), helpstyle::arial(9), texts);
    mail->setTextColour(Qt::blue);
    connect(mail, &QPushButton::clicked, this,
            [this] { m_shell.open(SupportAddresses::makerMailLink()); });
    column->addWidget(mail);
    return texts;
}

void AboutWindow::showEvent(QShowEvent *event)
{
    // A window that the desktop merely shows again (after another desktop,
    // say) is no new opening.
    if (!event->spontaneous())
        m_cue.play(QStringLiteral("sysmessage.WAV"));
    QWidget::showEvent(event);
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    // The background picture, stretched over the whole window: a pale wash
    // that darkens towards the bottom right.
    QPainter painter(this);
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, QColor(0xff, 0xff, 0xff));
    wash.setColorAt(0.6, theme::page);
    wash.setColorAt(1, QColor(0xd4, 0xe3, 0xf2));
    painter.fillRect(rect(), wash);
    painter.setPen(QPen(theme::accent, 3));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace brindle
