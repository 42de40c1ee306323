#pragma once

#include "ui/help/windows/help_style.h"

#include <QWidget>

namespace brindle {

// The base of the help and information windows: a title bar with a close box
// only, and the platform's own placement (they are not centred).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(const QString &objectName, const QString &caption, helpstyle::Border border,
               QWidget *parent);

Q_SIGNALS:
    // The window is being closed (its button, its close box or program exit);
    // hiding it through its menu is no closing.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace brindle
