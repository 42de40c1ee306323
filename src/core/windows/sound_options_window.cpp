#include "core/windows/sound_options_window.h"

#include "core/windows/picture_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

constexpr int kContentWidth = 400;

QLabel *makeText(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFixedWidth(kContentWidth);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

SoundOptionsWindow::SoundOptionsWindow(const SoundOptions &options, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_options(options)
{
    setObjectName(QStringLiteral("sound"));
    setWindowTitle(QStringLiteral("Audio Notifications"));
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(6);

    layout->addWidget(makeText(
        QStringLiteral("Here you can choose whether you want the audio notifications in this "
                       "program turned off or on. You can set it temporarily (meaning just while "
                       "the program is running this time), or permanent (off until you decide to "
                       "turn it back on."),
        this));
    layout->addSpacing(8);
    layout->addWidget(makeText(QStringLiteral("Status of  Audio Notifications:"), this, true));
    m_status = makeText(QString(), this);
    m_status->setObjectName(QStringLiteral("soundStatus"));
    m_status->setIndent(12);
    layout->addWidget(m_status);
    layout->addSpacing(8);

    layout->addWidget(makeText(QStringLiteral("Options:"), this, true));
    layout->addWidget(makeOption(QStringLiteral("Turn OFF Audio Notifications Temporarily "),
                                 QStringLiteral("optionOffTemporarily"),
                                 SoundMode::offTemporarily()));
    layout->addWidget(makeOption(QStringLiteral("Turn OFF Audio Notifications Permanently"),
                                 QStringLiteral("optionOffPermanently"),
                                 SoundMode::offPermanently()));
    layout->addWidget(makeOption(QStringLiteral("Turn ON Audio Notifications Temporarily "),
                                 QStringLiteral("optionOnTemporarily"),
                                 SoundMode::onTemporarily()));
    layout->addWidget(makeOption(QStringLiteral("Turn ON Audio Notifications Permanently"),
                                 QStringLiteral("optionOnPermanently"),
                                 SoundMode::onPermanently()));
    layout->addSpacing(8);

    QLabel *note = makeText(
        QStringLiteral("Note: If you turn off audio notifications temporaily, they will be "
                       "reactivated permanently the next time the program is run. If you turn on "
                       "audio notifications  temporairly, they will be deactivated permanently the "
                       "next time the program is run."),
        this);
    note->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(note);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *close = new PictureButton(QStringLiteral("Image2"), QStringLiteral("Close"),
                                    PictureButton::Style::Action, this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    closeRow->addWidget(close);
    layout->addLayout(closeRow);

    showStatus();
}

QWidget *SoundOptionsWindow::makeOption(const QString &caption, const QString &objectName,
                                        const QString &value)
{
    // A line of text that reads like a link but is a real button.
    auto *option = new QPushButton(caption, this);
    option->setObjectName(objectName);
    option->setAccessibleName(caption);
    option->setFlat(true);
    option->setCursor(Qt::PointingHandCursor);
    option->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; color: #1a4f9c; border: none; padding: 2px 12px; }"
        "QPushButton:hover { color: #c0392b; text-decoration: underline; }"
        "QPushButton:focus { text-decoration: underline; }"));
    connect(option, &QPushButton::clicked, this, [this, value] {
        Q_EMIT optionChosen(value);
        showStatus();
    });
    return option;
}

void SoundOptionsWindow::showEvent(QShowEvent *event)
{
    showStatus();
    QWidget::showEvent(event);
}

void SoundOptionsWindow::showStatus()
{
    m_status->setText(m_options.mode().statusText());
}

} // namespace brindle
