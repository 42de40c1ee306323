#include "scan/windows/report_view.h"

#include "core/twips.h"
#include "definitions/problem_detail.h"
#include "scan/checked_problem_list.h"

#include <QHeaderView>

namespace brindle {

namespace {

struct Column {
    const char16_t *title;
    int widthTwips;
};

constexpr Column kColumns[] = {
    {u"Problem Filename", 1600},        {u"Problem Name", 2600},
    {u"Type of Problem", 1400},         {u"Severity", 1000},
    {u"Description of Problem", 13000}, {u"Action Taken", 2000},
};

constexpr int kLastCheckState = Qt::UserRole + 1;

} // namespace

ReportView::ReportView(CheckedProblemList &checked, qreal logicalDpi, QWidget *parent)
    : QTreeWidget(parent), m_checked(checked)
{
    setObjectName(QStringLiteral("Report"));
    setAccessibleName(QStringLiteral("Scan report"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);

    QStringList titles;
    for (const Column &column : kColumns)
        titles.append(QString::fromUtf16(column.title));
    setHeaderLabels(titles);
    for (int i = 0; i < columnCount(); ++i)
        setColumnWidth(i, twipsToPixels(kColumns[i].widthTwips, logicalDpi));

    connect(this, &QTreeWidget::itemChanged, this, &ReportView::onItemChanged);
}

void ReportView::appendRow(const ProblemDetail &detail)
{
    auto *row =
        new QTreeWidgetItem(QStringList{detail.fileName, detail.problemName, detail.problemType,
                                        detail.severity, detail.description, QString()});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // Set before the row joins the view, so adding it is not taken for a tick.
    row->setCheckState(0, Qt::Unchecked);
    row->setData(0, kLastCheckState, int(Qt::Unchecked));
    addTopLevelItem(row);
}

void ReportView::clearRows()
{
    clear();
}

void ReportView::onItemChanged(QTreeWidgetItem *item, int column)
{
    // itemChanged reports every change of a row's data; only a change of the
    // tick itself counts.
    const int checkState = int(item->checkState(0));
    if (column != 0 || item->data(0, kLastCheckState).toInt() == checkState)
        return;
    item->setData(0, kLastCheckState, checkState);
    if (checkState == Qt::Checked)
        m_checked.rowChecked(item->text(0));
    else
        m_checked.rowUnchecked(item->text(0));
}

} // namespace brindle
