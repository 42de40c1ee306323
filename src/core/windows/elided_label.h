#pragma once

#include <QLabel>

namespace brindle {

// A one-line label that keeps its whole text (for code, tooltips and screen
// readers) but draws it shortened in the middle when it does not fit, so that
// both the start of a long path and the file name stay in view.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &objectName, QWidget *parent = nullptr);

    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brindle
