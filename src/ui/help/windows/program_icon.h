#pragma once

#include <QWidget>

namespace brindle {

// The program's icon, a shield with a tick, drawn from its SVG at any size.
class ProgramIcon : public QWidget {
    Q_OBJECT
public:
    ProgramIcon(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brindle
