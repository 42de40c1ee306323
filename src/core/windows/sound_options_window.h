#pragma once

#include "core/sound_options.h"

#include <QWidget>

class QLabel;

namespace brindle {

// The "Audio Notifications" window: shows the current sound mode and lets the
// user turn the cues off or on, for this run or for good.
class SoundOptionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SoundOptionsWindow(SoundOptions &options, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeOption(const QString &caption, const QString &objectName, const QString &value);
    void showStatus();

    SoundOptions &m_options;
    QLabel *m_status = nullptr;
};

} // namespace brindle
