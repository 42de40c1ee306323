#pragma once

#include "core/sound_options.h"

#include <QWidget>

class QLabel;

namespace brindle {

// The "Audio Notifications" window: shows the current sound mode and lets the
// user turn the cues off or on, for this run or for good. The window shows the
// mode; the choice goes out as optionChosen, to whoever stores it.
class SoundOptionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SoundOptionsWindow(const SoundOptions &options, QWidget *parent = nullptr);

Q_SIGNALS:
    // One of the four options, as a SoundMode value; the status shows the
    // mode once the signal has been handled.
    void optionChosen(const QString &value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeOption(const QString &caption, const QString &objectName, const QString &value);
    void showStatus();

    const SoundOptions &m_options;
    QLabel *m_status = nullptr;
};

} // namespace brindle
