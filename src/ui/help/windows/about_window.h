#pragma once

#include "ui/help/windows/help_window.h"

namespace brindle {

class Shell;
class SoundCue;

// `About`: the program's name, version and maker's address. Every opening
// sounds the message cue, whatever the sound mode.
class AboutWindow : public HelpWindow {
    Q_OBJECT
public:
    AboutWindow(const SoundCue &cue, Shell &shell, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeTexts();

    const SoundCue &m_cue;
    Shell &m_shell;
};

} // namespace brindle
