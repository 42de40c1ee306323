#pragma once

#include "ui/help/windows/help_window.h"
#include <QString>

namespace brindle {

class Shell;

// `EULA`: the end-user licence agreement, a link that opens the program's
// documentation in the desktop's text editor, and a tip on turning the
// sounds off. The menu item "Close EULA" hides the window; its button closes it.
class LicenceAgreementWindow : public HelpWindow {
    Q_OBJECT
public:
    LicenceAgreementWindow(Shell &shell, QString programFolder, QWidget *parent = nullptr);

private:
    QWidget *makeTip();

    Shell &m_shell;
    QString m_programFolder;
};

} // namespace brindle
