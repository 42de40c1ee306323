#pragma once

#include <QWidget>

class QLabel;

namespace brindle {

struct ProblemDetail;

// The detail of the report row the user selects, in the results frame:
// file name, problem name, type, severity and description.
class ProblemDetailPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProblemDetailPanel(QWidget *parent = nullptr);

    void showDetail(const ProblemDetail &detail);
    void clear();

private:
    QLabel *m_fileName = nullptr;    // Label15
    QLabel *m_problemName = nullptr; // Label34
    QLabel *m_problemType = nullptr; // Label26
    QLabel *m_severity = nullptr;    // Label32
    QLabel *m_description = nullptr; // Label36
};

} // namespace brindle
