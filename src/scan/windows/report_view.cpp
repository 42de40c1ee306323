#include "scan/windows/report_view.h"

#include "core/twips.h"
#include "core/windows/read_only_model.h"
#include "scan/report_model.h"
#include "scan/windows/report_header.h"

#include <QHeaderView>

namespace brindle {

namespace {

constexpr int kColumnWidthsTwips[ReportModel::ColumnCount] = {1600, 2600, 1400, 1000, 13000, 2000};

} // namespace

ReportView::ReportView(const ReportModel &report, qreal logicalDpi, QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("Report"));
    setAccessibleName(QStringLiteral("Scan report"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The face the column widths were chosen for (fontconfig stands in
    // Liberation Sans for Arial), so that the titles fit their columns.
    QFont reportFont(QStringLiteral("Arial"));
    reportFont.setPointSizeF(8.25);
    setFont(reportFont);
    setHeader(new ReportHeader(this));
    header()->setStretchLastSection(false);
    auto *shown = new ReadOnlyModel(report, this);
    connect(shown, &ReadOnlyModel::checkRequested, this, &ReportView::checkRequested);
    setModel(shown);
    for (int column = 0; column < ReportModel::ColumnCount; ++column)
        setColumnWidth(column, twipsToPixels(kColumnWidthsTwips[column], logicalDpi));
}

} // namespace brindle
