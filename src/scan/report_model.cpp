#include "scan/report_model.h"

#include "scan/scan_engine.h"

#include <QFile>

#include <algorithm>

namespace brindle {

namespace {

const char16_t *const kColumnTitles[] = {u"Problem Filename",       u"Problem Name",
                                         u"Type of Problem",        u"Severity",
                                         u"Description of Problem", u"Action Taken"};

QString columnText(const Detection &detection, int column)
{
    switch (column) {
    case ReportModel::FileName:
        return detection.found.name;
    case ReportModel::ProblemName:
        return detection.problem.problemName;
    case ReportModel::ProblemType:
        return detection.problem.problemType;
    case ReportModel::Severity:
        return detection.problem.severity;
    case ReportModel::Description:
        return detection.problem.description;
    default:
        return {};
    }
}

// Where the row's file is, for its tool tip: the whole path as plain text. A
// tool tip takes a text that looks like markup for markup, and a file name
// may look like anything.
QString pathToolTip(const Detection &detection)
{
    if (detection.found.rawPath.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") +
           QFile::decodeName(detection.found.rawPath).toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

QString ReportModel::repeatsHeldBackLine()
{
    return QStringLiteral("The scan report holds %1 rows: from now on the Active Agent adds a row "
                          "only for a file that is not in the report yet. A new scan empties the "
                          "report.")
        .arg(kRowBound);
}

ReportModel::ReportModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ReportModel::follow(const ScanEngine &scan)
{
    connect(&scan, &ScanEngine::started, this, [this](DiskJob job) {
        if (isManualScan(job))
            clear();
    });
    // A scan adds a row only for a detection the report does not hold yet:
    // an Active Agent pass finds the same files at every pass.
    // A row stands for its name's other files too: it need not list them.
    connect(&scan, &ScanEngine::detected, this, [this](Detection detection) {
        detection.alsoFound.clear();
        if (!m_rowsOfDetection.contains(detection.identity()))
            appendRow(detection);
    });
}

int ReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return columnText(row.detection, index.column());
    if (role == Qt::CheckStateRole && index.column() == FileName)
        return row.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole)
        return pathToolTip(row.detection);
    return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tool tip holds the whole title where the header has to shorten it.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
        section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf16(kColumnTitles[section]);
}

Qt::ItemFlags ReportModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == FileName)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ReportModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != FileName ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    setChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

bool ReportModel::appendRow(const Detection &detection)
{
    const DetectionIdentity key = detection.identity();
    if (m_rows.size() >= kRowBound && m_rowsOfDetection.contains(key)) {
        if (!std::exchange(m_heldBack, true))
            Q_EMIT repeatsHeldBack();
        return false;
    }
    const int position = int(m_rows.size());
    beginInsertRows({}, position, position);
    m_rows.append(Row{detection, false});
    ++m_rowsOfDetection[key];
    endInsertRows();
    return true;
}

void ReportModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rowsOfDetection.clear();
    m_heldBack = false;
    m_checkedProblems.clear();
    endResetModel();
}

QStringList ReportModel::fileNames() const
{
    QStringList names;
    names.reserve(m_rows.size());
    for (const Row &row : m_rows)
        names.append(row.detection.found.name);
    return names;
}

void ReportModel::setChecked(int row, bool checked)
{
    Row &changed = m_rows[row];
    // Only a change of the tick itself counts.
    if (changed.checked == checked)
        return;
    changed.checked = checked;
    if (checked)
        m_checkedProblems.append(changed.detection);
    else
        forgetCheckedProblem(changed.detection);
    const QModelIndex cell = index(row, FileName);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole});
}

bool ReportModel::anyChecked() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.checked; });
}

QStringList ReportModel::checkedNames() const
{
    QStringList names;
    for (const Detection &checked : m_checkedProblems)
        names.append(checked.found.name);
    return names;
}

void ReportModel::forgetCheckedProblem(const Detection &detection)
{
    for (qsizetype i = 0; i < m_checkedProblems.size(); ++i) {
        if (m_checkedProblems.at(i).isSameProblem(detection)) {
            m_checkedProblems.removeAt(i);
            return;
        }
    }
}

QList<Detection> ReportModel::takeCheckedRows()
{
    QList<Detection> detections;
    QList<int> taken;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).checked) {
            detections.append(m_rows.at(row).detection);
            taken.append(row);
        }
    }
    for (auto row = taken.crbegin(); row != taken.crend(); ++row) {
        beginRemoveRows({}, *row, *row);
        const auto count = m_rowsOfDetection.find(m_rows.at(*row).detection.identity());
        if (--*count == 0)
            m_rowsOfDetection.erase(count);
        m_rows.removeAt(*row);
        endRemoveRows();
    }
    return detections;
}

} // namespace brindle
