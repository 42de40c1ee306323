#pragma once

#include "scan/content_detection.h"
#include "scan/detection_list.h"
#include "scan/report_model.h"
#include "support/fixed_drives.h"
#include "support/recording_attention.h"

#include <QCryptographicHash>
#include <QStringList>

namespace brindle::test {

// The last scan's results as the solution options and the removal reach
// them: a real report (rows, ticks and the CheckedProblemList) and a real
// DetectionList, filled by the test.
struct ScanResultsFixture {
    // A row of that name; a ticked one joins the CheckedProblemList.
    void addRow(const QString &name, bool checked = false, const QByteArray &rawName = {})
    {
        ProblemDetail problem;
        problem.fileName = name;
        report.appendRow(Detection{FoundName{name, rawName, {}}, problem, NameMatch{}});
        if (checked)
            report.setChecked(report.rowCount() - 1, true);
    }
    // A ticked row of that name: the name joins the CheckedProblemList.
    void tick(const QString &name, const QByteArray &rawName = {}) { addRow(name, true, rawName); }
    // A ticked row of a file of that name detected by its content.
    void tickContent(const QString &name, const QByteArray &content,
                     HashKind kind = HashKind::Sha256)
    {
        ContentSignature signature;
        signature.name = QStringLiteral("Sample-") + name;
        signature.listFile =
            kind == HashKind::Sha256 ? QStringLiteral("test.hsb") : QStringLiteral("test.hdb");
        signature.kind = kind;
        signature.digest =
            QCryptographicHash::hash(content, kind == HashKind::Sha256 ? QCryptographicHash::Sha256
                                                                       : QCryptographicHash::Md5);
        signature.size = quint64(content.size());
        report.appendRow(contentDetection(FoundName{name, name.toUtf8(), {}}, signature));
        report.setChecked(report.rowCount() - 1, true);
    }
    void setDetections(const QStringList &names)
    {
        detections.clear();
        for (const QString &name : names)
            detections.append(FoundName{name, name.toUtf8(), {}});
    }

    QStringList rowNames() const { return report.fileNames(); }
    QStringList checkedNames() const { return report.checkedNames(); }

    ReportModel report;
    DetectionList detections;
};

} // namespace brindle::test
