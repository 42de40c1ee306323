#pragma once

#include <QTextEdit>

namespace brindle {

class StatusBox;

// A read-only text box that shows a StatusBox and follows its changes.
class StatusBoxView : public QTextEdit {
    Q_OBJECT
public:
    StatusBoxView(const QString &objectName, const StatusBox &box, Qt::Alignment alignment,
                  QWidget *parent = nullptr);

private:
    void showWholeText(const QString &text);
    void appendLine(const QString &line, bool scrollToEnd);
    void continueLastLine(const QString &text);
    void trimLines(int count, const QString &note, bool hadNote);
    QTextBlockFormat lineFormat() const;

    const StatusBox &m_box;
    Qt::Alignment m_alignment;
};

} // namespace brindle
