#include "scan/windows/problem_detail_panel.h"

#include "definitions/problem_detail.h"

#include <QGridLayout>
#include <QLabel>

namespace brindle {

namespace {

struct Caption {
    const char16_t *objectName;
    const char16_t *text;
};

// Each label keeps its caption in its accessible name and shows the caption
// followed by the value.
const Caption kCaptions[] = {{u"Label15", u"Filename: "},
                             {u"Label34", u"Name of Problem:"},
                             {u"Label26", u"Type of Problem: "},
                             {u"Label32", u"Severity of Problem:"},
                             {u"Label36", u"Description of Problem:"}};

void setValue(QLabel *label, const QString &value)
{
    const QString caption = label->accessibleName();
    const QString separator =
        caption.endsWith(u' ') || value.isEmpty() ? QString() : QStringLiteral(" ");
    label->setText(caption + separator + value);
}

} // namespace

ProblemDetailPanel::ProblemDetailPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProblemDetail"));
    // File name and problem name, then type and severity, side by side; the
    // description, often long, across the whole width below them.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(1);
    QLabel **labels[] = {&m_fileName, &m_problemName, &m_problemType, &m_severity, &m_description};
    for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromUtf16(kCaptions[i].objectName));
        label->setAccessibleName(QString::fromUtf16(kCaptions[i].text));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(i == 4);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int row = int(i) / 2;
        layout->addWidget(label, row, int(i) % 2, 1, i == 4 ? 2 : 1);
        *labels[i] = label;
    }
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    clear();
}

void ProblemDetailPanel::showDetail(const ProblemDetail &detail)
{
    setValue(m_fileName, detail.fileName);
    setValue(m_problemName, detail.problemName);
    setValue(m_problemType, detail.problemType);
    setValue(m_severity, detail.severity);
    setValue(m_description, detail.description);
}

void ProblemDetailPanel::clear()
{
    showDetail(ProblemDetail{});
}

} // namespace brindle
