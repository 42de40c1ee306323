#pragma once

#include <QWidget>

class QLabel;
class QTreeView;

namespace brindle {

class QuarantineList;

// The Quarantine window, `Quarantine`: the files the removal kept, with
// their original place, detection and date, and the buttons that restore
// one, delete one for ever and empty the quarantine. It reads the list
// afresh each time it is shown.
class QuarantineWindow : public QWidget {
    Q_OBJECT
public:
    static QString caption();

    explicit QuarantineWindow(QuarantineList &list, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int currentRow() const;
    void show(const QString &line);

    QuarantineList &m_list;
    QTreeView *m_items = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
