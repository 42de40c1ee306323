#include "core/windows/secondary_window.h"

#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "core/windows/window_manager.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle {

SecondaryWindow::SecondaryWindow(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAccessibleName(caption);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(8);
    m_column->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel *SecondaryWindow::addHeading(const QString &text)
{
    auto *heading = new QLabel(text, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::accentDark.name()));
    heading->setWordWrap(true);
    m_column->addWidget(heading);
    return heading;
}

QLabel *SecondaryWindow::addText(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setMinimumWidth(380);
    label->setMaximumWidth(420);
    m_column->addWidget(label);
    return label;
}

QLabel *SecondaryWindow::addValue(const QString &caption, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    auto *captionLabel = new QLabel(caption, this);
    auto *value = new QLabel(this);
    value->setObjectName(objectName);
    value->setWordWrap(true);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    row->addWidget(captionLabel);
    row->addWidget(value, 1);
    m_column->addLayout(row);
    return value;
}

PictureButton *SecondaryWindow::addButton(const QString &objectName, const QString &caption)
{
    auto *button = new PictureButton(objectName, caption, PictureButton::Style::Action, this);
    button->setMinimumHeight(28);
    m_column->addWidget(button);
    return button;
}

void SecondaryWindow::showEvent(QShowEvent *event)
{
    // The first time it opens, the window stands centred over the window it
    // belongs to (or the screen); afterwards it keeps where the user put it.
    if (!m_placed) {
        m_placed = true;
        WindowManager::centreOver(this, parentWidget() ? parentWidget()->window() : nullptr);
    }
    QWidget::showEvent(event);
}

void SecondaryWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    event->accept();
}

} // namespace brindle
