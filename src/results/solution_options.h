#pragma once

#include <QObject>

namespace brindle {

class AttentionSink;
class IgnoreListEditor;
class ScanResults;

// The links of "Solution Options:" under the scan report, and the ignore
// window's opening. The windows react to the signals.
class SolutionOptions : public QObject {
    Q_OBJECT
public:
    static QString deleteNoneTicked(); // the notice when no row is ticked for deletion

    SolutionOptions(ScanResults &results, IgnoreListEditor &ignoreList, AttentionSink &attention,
                    QObject *parent = nullptr);

    // "Open  / Edit  Ignore List".
    void OpenIgnoreWindow();
    // "Add Checked Problem To Ignore List": the ticked rows leave the report
    // for the ignore list, and their names leave the CheckedProblemList.
    void AddCheckedToIgnoreList();
    // "Delete Checked Problem('s)": asks for confirmation first.
    void DeleteCheckedProblems();

Q_SIGNALS:
    void ignoreWindowRequested();
    void deleteConfirmationRequested();

private:
    ScanResults &m_results;
    IgnoreListEditor &m_ignoreList;
    AttentionSink &m_attention;
};

} // namespace brindle
