#include "results/windows/problem_detail_panel.h"

#include "definitions/problem_detail.h"

#include <QLabel>
#include <QVBoxLayout>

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel **labels[] = {&m_fileName, &m_problemName, &m_problemType, &m_severity, &m_description};
    for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromUtf16(kCaptions[i].objectName));
        label->setAccessibleName(QString::fromUtf16(kCaptions[i].text));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
        *labels[i] = label;
    }
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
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
