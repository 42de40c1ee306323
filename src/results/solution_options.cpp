#include "results/solution_options.h"

#include "core/attention_sink.h"
#include "results/ignore_list_editor.h"
#include "scan/detection_list.h"
#include "scan/report_model.h"

namespace brindle {

QString SolutionOptions::deleteNoneTicked()
{
    return QStringLiteral(
        "You must select  one problem before proceeding with the deletion process.");
}

SolutionOptions::SolutionOptions(ReportModel &report, const DetectionList &detections,
                                 IgnoreListEditor &ignoreList, AttentionSink &attention,
                                 QObject *parent)
    : QObject(parent), m_report(report), m_detections(detections), m_ignoreList(ignoreList),
      m_attention(attention)
{
}

QStringList SolutionOptions::detectionNames() const
{
    return m_detections.names();
}

void SolutionOptions::openIgnoreWindow()
{
    m_ignoreList.create(detectionNames());
    Q_EMIT ignoreWindowRequested();
}

void SolutionOptions::addCheckedToIgnoreList()
{
    if (!m_report.anyChecked()) {
        m_attention.showAttention(IgnoreListEditor::noneTicked());
        return;
    }
    m_ignoreList.create(detectionNames());
    keepRowsTheListCannotHold();
    const QList<Detection> moved = m_report.takeCheckedRows();
    QStringList names;
    for (const Detection &detection : moved)
        names.append(detection.found.name);
    // The ignore list ignores by name, however the file was detected.
    m_ignoreList.appendToIgnoreList(names);
    // A later deletion must not act on rows that left the report.
    for (const Detection &detection : moved)
        m_report.forgetCheckedProblem(detection);
    Q_EMIT ignoreWindowRequested();
}

void SolutionOptions::addToIgnoreList(const QString &name)
{
    m_ignoreList.create(detectionNames());
    m_ignoreList.appendToIgnoreList({name});
    Q_EMIT ignoreWindowRequested();
}

void SolutionOptions::keepRowsTheListCannotHold()
{
    // Such a row stays in the report, unticked, and the status box says why.
    for (int row = 0; row < m_report.rowCount(); ++row) {
        const QString &name = m_report.row(row).found.name;
        if (m_report.isChecked(row) && !IgnoreListEditor::canHold(name)) {
            m_report.setChecked(row, false);
            m_ignoreList.refuse(name);
        }
    }
}

void SolutionOptions::deleteCheckedProblems()
{
    if (!m_report.anyChecked()) {
        m_attention.showAttention(deleteNoneTicked());
        return;
    }
    Q_EMIT deleteConfirmationRequested();
}

void SolutionOptions::offerToIgnoreList(const QStringList &names)
{
    m_ignoreList.offerLastResults(names, detectionNames());
}

} // namespace brindle
