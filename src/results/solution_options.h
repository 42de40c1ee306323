#pragma once

#include <QObject>

namespace brindle {

class AttentionSink;
class DetectionList;
class IgnoreListEditor;
class ReportModel;

// The links of "Solution Options:" under the scan report, and the ignore
// window's opening. The windows react to the signals.
class SolutionOptions : public QObject {
    Q_OBJECT
public:
    static QString deleteNoneTicked(); // the notice when no row is ticked for deletion

    // `detections`: the DetectionList of the last scan, offered in the
    // ignore window.
    SolutionOptions(ReportModel &report, const DetectionList &detections,
                    IgnoreListEditor &ignoreList, AttentionSink &attention,
                    QObject *parent = nullptr);

    // "Open  / Edit  Ignore List".
    void openIgnoreWindow();
    // "Add Checked Problem To Ignore List": the ticked rows leave the report
    // for the end of the ignore list, in report order, and their names leave
    // the CheckedProblemList. A row whose name the list file cannot hold stays.
    void addCheckedToIgnoreList();
    // "Delete Checked Problem('s)": asks for confirmation first.
    void deleteCheckedProblems();
    // "Open the Quarantine": the files the removal kept.
    void openQuarantine() { Q_EMIT quarantineWindowRequested(); }
    // The Active Agent offers detected names to the ignore window; its lists
    // are made first when they do not exist.
    void offerToIgnoreList(const QStringList &names);
    // A file given back from the quarantine, which the user wants no scan to
    // report again: its name goes to the end of the ignore list, and the
    // ignore window opens, whose closing stores the list.
    void addToIgnoreList(const QString &name);

Q_SIGNALS:
    void ignoreWindowRequested();
    void deleteConfirmationRequested();
    void quarantineWindowRequested();

private:
    QStringList detectionNames() const;
    void keepRowsTheListCannotHold();

    ReportModel &m_report;
    const DetectionList &m_detections;
    IgnoreListEditor &m_ignoreList;
    AttentionSink &m_attention;
};

} // namespace brindle
