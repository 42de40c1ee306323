#include "scan/windows/scan_progress_window.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace brindle {

namespace {

QLabel *valueLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The leading whole number of a text; 0 when it has none.
int leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

ScanProgressWindow::ScanProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("scan"));
    setWindowTitle(QStringLiteral("Scan in Progress"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    // A scan that a timer starts must not take the keyboard from what the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *heading = new QLabel(QStringLiteral("Scanning in progress, please wait."), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    auto *currentCaption = new QLabel(QStringLiteral("Current File Being Scanned:"), this);
    m_currentFileLabel = valueLabel(QStringLiteral("Label2"), QString(), this);
    m_currentFileLabel->setFrameShape(QFrame::StyledPanel);
    m_currentFileLabel->setFrameShadow(QFrame::Sunken);
    m_currentFileLabel->setMinimumHeight(m_currentFileLabel->fontMetrics().height() + 8);

    auto *status = new QGroupBox(QStringLiteral("Scanning Status:"), this);
    m_elapsedLabel = valueLabel(QStringLiteral("Label5"), QStringLiteral("0"), status);
    m_typeLabel = valueLabel(QStringLiteral("Label6"), QString(), status);
    auto *statusLayout = new QGridLayout(status);
    statusLayout->addWidget(new QLabel(QStringLiteral("Time:"), status), 0, 0);
    statusLayout->addWidget(m_elapsedLabel, 0, 1);
    statusLayout->addWidget(new QLabel(QStringLiteral("Type of File Being Scanned for:"), status),
                            1, 0);
    statusLayout->addWidget(m_typeLabel, 1, 1);
    statusLayout->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addSpacing(4);
    layout->addWidget(currentCaption);
    layout->addWidget(m_currentFileLabel);
    layout->addSpacing(4);
    layout->addWidget(status);

    setFixedSize(480, sizeHint().height());

    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &ScanProgressWindow::tick);
    m_clock.start();
}

void ScanProgressWindow::setCurrentFile(const QString &path)
{
    m_currentFile = path;
    showElidedCurrentFile();
}

void ScanProgressWindow::setTypeText(const QString &typeText)
{
    m_typeLabel->setText(typeText);
}

void ScanProgressWindow::startClock()
{
    m_clock.start();
}

void ScanProgressWindow::stopClock()
{
    m_clock.stop();
}

QString ScanProgressWindow::elapsedText() const
{
    return m_elapsedLabel->text();
}

QString ScanProgressWindow::typeText() const
{
    return m_typeLabel->text();
}

void ScanProgressWindow::tick()
{
    m_elapsedLabel->setText(QString::number(leadingNumber(m_elapsedLabel->text()) + 1) +
                            QStringLiteral(" Second('s)"));
    m_elapsedLabel->repaint();
}

void ScanProgressWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

void ScanProgressWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showElidedCurrentFile();
}

void ScanProgressWindow::showElidedCurrentFile()
{
    // Long paths lose their middle, so that both the folder's start and the
    // file name stay readable; the whole path is in the tool tip.
    const int room = m_currentFileLabel->contentsRect().width() - 8;
    m_currentFileLabel->setText(
        m_currentFileLabel->fontMetrics().elidedText(m_currentFile, Qt::ElideMiddle, room));
    m_currentFileLabel->setToolTip(m_currentFile);
}

} // namespace brindle
