#pragma once

#include <QGroupBox>

class QPushButton;

namespace brindle {

class ElidedLabel;
class Mp3Player;

// The frame "Brindle MP3 Player 1.0" of the chat window: the status line
// `Label2000` over the buttons `Command13` (Open), `Command8` (Pause / Play),
// `Command6` (Back) and `Command7` (Close). It shows the player's view and
// hands every click to the player.
class Mp3PlayerFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit Mp3PlayerFrame(Mp3Player &player, QWidget *parent = nullptr);

private:
    QPushButton *addButton(const QString &objectName, const QString &caption);
    void showView();

    Mp3Player &m_player;
    ElidedLabel *m_status = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace brindle
