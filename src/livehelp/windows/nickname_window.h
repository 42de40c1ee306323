#pragma once

#include <QWidget>

class QLineEdit;

namespace brindle {

// "Change Your Nickname", frmNickname: one field and OK. The chat window does
// the checks and the re-connect; this window only asks.
class NicknameWindow : public QWidget {
    Q_OBJECT
public:
    explicit NicknameWindow(QWidget *parent);

    QString nickname() const;
    void setNickname(const QString &nickname);

Q_SIGNALS:
    // OK, or Enter in the field.
    void accepted(const QString &nickname);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_nickname = nullptr; // txtNickname
    bool m_placed = false;
};

} // namespace brindle
