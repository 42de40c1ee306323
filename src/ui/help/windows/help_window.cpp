#include "ui/help/windows/help_window.h"

#include <QCloseEvent>

namespace brindle {

HelpWindow::HelpWindow(const QString &objectName, const QString &caption, helpstyle::Border border,
                       QWidget *parent)
    : QWidget(parent, helpstyle::windowFlags(border))
{
    setObjectName(objectName);
    setWindowTitle(caption);
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    event->accept();
}

} // namespace brindle
