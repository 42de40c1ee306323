#include "scan/windows/problem_detail_panel.h"

#include "core/windows/elided_label.h"
#include "scan/detection.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>

namespace brindle {

namespace {

const QString kFileCaption = QStringLiteral("Filename: ");
const QString kNameCaption = QStringLiteral("Name of Problem:");
const QString kTypeCaption = QStringLiteral("Type of Problem: ");
const QString kSeverityCaption = QStringLiteral("Severity of Problem:");
const QString kDescriptionCaption = QStringLiteral("Description of Problem:");

// A caption followed by its value, with a blank between them unless the
// caption ends in one.
QString captioned(const QString &caption, const QString &value)
{
    const QString separator =
        caption.endsWith(u' ') || value.isEmpty() ? QString() : QStringLiteral(" ");
    return caption + separator + value;
}

QLabel *makeDetailLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Where the file is: its whole path; a name with no file behind it, alone.
QString fileText(const Detection &detection)
{
    if (detection.found.rawPath.isEmpty())
        return detection.problem.fileName;
    return QFile::decodeName(detection.found.rawPath);
}

} // namespace

ProblemDetailPanel::ProblemDetailPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProblemDetail"));
    QFont detailFont(QStringLiteral("Arial"));
    detailFont.setPointSizeF(8.25);
    setFont(detailFont);
    // The file across the whole width; name, type and severity under it; the
    // description, often long, across the whole width below them.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(1);
    m_file = new ElidedLabel(QStringLiteral("Label15"), this);
    layout->addWidget(m_file, 0, 0, 1, 3);
    m_problemName = makeDetailLabel(QStringLiteral("Label34"), this);
    layout->addWidget(m_problemName, 1, 0);
    m_problemType = makeDetailLabel(QStringLiteral("Label26"), this);
    layout->addWidget(m_problemType, 1, 1);
    m_severity = makeDetailLabel(QStringLiteral("Label32"), this);
    layout->addWidget(m_severity, 1, 2);
    m_description = makeDetailLabel(QStringLiteral("Label36"), this);
    m_description->setWordWrap(true);
    layout->addWidget(m_description, 2, 0, 1, 3);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    clear();
}

void ProblemDetailPanel::showDetail(const Detection &detection)
{
    const ProblemDetail &problem = detection.problem;
    m_file->setFullText(captioned(kFileCaption, fileText(detection)));
    m_problemName->setText(captioned(kNameCaption, problem.problemName));
    m_problemType->setText(captioned(kTypeCaption, problem.problemType));
    m_severity->setText(captioned(kSeverityCaption, problem.severity));
    m_description->setText(captioned(kDescriptionCaption, problem.description));
    // A description longer than the three lines it has room for is whole here.
    m_description->setToolTip(problem.description);
}

void ProblemDetailPanel::clear()
{
    showDetail(Detection{});
}

} // namespace brindle
