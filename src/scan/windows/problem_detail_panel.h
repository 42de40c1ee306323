#pragma once

#include <QWidget>

class QLabel;

namespace brindle {

class ElidedLabel;
struct Detection;

// The detail of the report row the user selects, in the results frame: the
// file (its whole path, shortened in the middle when it does not fit), the
// problem's name, type and severity side by side, and its description, with
// room for three lines of it.
class ProblemDetailPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProblemDetailPanel(QWidget *parent = nullptr);

    void showDetail(const Detection &detection);
    void clear();

private:
    ElidedLabel *m_file = nullptr;   // Label15
    QLabel *m_problemName = nullptr; // Label34
    QLabel *m_problemType = nullptr; // Label26
    QLabel *m_severity = nullptr;    // Label32
    QLabel *m_description = nullptr; // Label36
};

} // namespace brindle
