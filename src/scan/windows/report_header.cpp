#include "scan/windows/report_header.h"

#include <QStyleOptionHeader>

namespace brindle {

ReportHeader::ReportHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As a tree view's own header: titles at the left, columns the user may move.
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSectionsMovable(true);
}

int ReportHeader::labelWidth(int logicalIndex) const
{
    // Where the style puts the text of a section that wide: inside its margins.
    QStyleOptionHeader section;
    initStyleOption(&section);
    section.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    return style()->subElementRect(QStyle::SE_HeaderLabel, &section, this).width();
}

QString ReportHeader::shownTitle(int logicalIndex) const
{
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    return fontMetrics().elidedText(title, Qt::ElideRight, labelWidth(logicalIndex));
}

void ReportHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = shownTitle(logicalIndex);
}

} // namespace brindle
