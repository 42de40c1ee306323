#include "results/windows/attention_window.h"

#include "core/windows/picture_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brindle {

namespace {

constexpr int kMessageWidth = 300;

QLabel *makeHeading(QWidget *parent)
{
    auto *heading = new QLabel(QStringLiteral("Attention!"), parent);
    heading->setObjectName(QStringLiteral("heading"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    font.setBold(true);
    heading->setFont(font);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8b, 0x00, 0x00));
    heading->setPalette(palette);
    return heading;
}

} // namespace

AttentionWindow::AttentionWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Attention"));
    setWindowTitle(QStringLiteral("Attention"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(makeHeading(this));

    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    m_message = new QLabel(box);
    m_message->setObjectName(QStringLiteral("Label1"));
    m_message->setWordWrap(true);
    m_message->setFixedWidth(kMessageWidth);
    m_message->setMinimumHeight(m_message->fontMetrics().height() * 3);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(m_message);
    layout->addWidget(box);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    auto *ok = new PictureButton(QStringLiteral("pressOk"), QStringLiteral("Press OK"),
                                 PictureButton::Style::Action, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    buttonRow->addWidget(ok);
    layout->addLayout(buttonRow);
}

void AttentionWindow::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString AttentionWindow::message() const
{
    return m_message->text();
}

} // namespace brindle
