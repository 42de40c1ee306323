#include "results/solution_options.h"

#include "core/attention_sink.h"
#include "results/ignore_list_editor.h"
#include "results/scan_results.h"

namespace brindle {

QString SolutionOptions::deleteNoneTicked()
{
    return QStringLiteral(
        "You must select  one problem before proceeding with the deletion process.");
}

SolutionOptions::SolutionOptions(ScanResults &results, IgnoreListEditor &ignoreList,
                                 AttentionSink &attention, QObject *parent)
    : QObject(parent), m_results(results), m_ignoreList(ignoreList), m_attention(attention)
{
}

void SolutionOptions::OpenIgnoreWindow()
{
    m_ignoreList.create(m_results.detectionList());
    Q_EMIT ignoreWindowRequested();
}

void SolutionOptions::AddCheckedToIgnoreList()
{
    if (!m_results.anyRowChecked()) {
        m_attention.ShowAttention(IgnoreListEditor::noneTicked());
        return;
    }
    m_ignoreList.create(m_results.detectionList());
    const QStringList moved = LVTransferSelected(m_results, m_ignoreList.ignoreList());
    // A later deletion must not act on rows that left the report.
    for (const QString &name : moved)
        m_results.forgetCheckedProblem(name);
    Q_EMIT ignoreWindowRequested();
}

void SolutionOptions::DeleteCheckedProblems()
{
    if (!m_results.anyRowChecked()) {
        m_attention.ShowAttention(deleteNoneTicked());
        return;
    }
    Q_EMIT deleteConfirmationRequested();
}

} // namespace brindle
