#pragma once

#include "ui/help/windows/help_window.h"
#include <QString>

namespace brindle {

class LinkButton;
class Shell;

// `Help2`, the "Help / Options" menu: links to the support forum, the licence
// agreement, the sound options, the About window, the help section and the
// documentation. The windows it leads to belong to others; it asks for them
// by signal.
class HelpMenuWindow : public HelpWindow {
    Q_OBJECT
public:
    HelpMenuWindow(Shell &shell, QString programFolder, QWidget *parent = nullptr);

Q_SIGNALS:
    void licenceRequested();      // "End  User Licence Agreement "
    void soundOptionsRequested(); // "Sounds / Audio Notification Options"
    void aboutRequested();        // "About this Program."
    void helpSectionRequested();  // "Help and Information"
    void settingsRequested();

private:
    LinkButton *addLink(const QString &objectName, const QString &caption);

    Shell &m_shell;
    QString m_programFolder;
};

} // namespace brindle
