#pragma once

#include <QWidget>

class QLabel;
class QTreeView;

namespace brindle {

class QuarantineList;
class ResultsCommands;

// The Quarantine window, `Quarantine`: the files the removal kept, with
// their original place, detection and date, and the buttons that restore
// one, delete one for ever and empty the quarantine. It has the list read
// afresh each time it is shown, shows it read-only, and sends its buttons to
// the commands.
class QuarantineWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption();

    QuarantineWindow(const QuarantineList &list, ResultsCommands &commands,
                     QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int currentRow() const;
    void show(const QString &line);

    const QuarantineList &m_list;
    ResultsCommands &m_commands;
    QTreeView *m_items = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
