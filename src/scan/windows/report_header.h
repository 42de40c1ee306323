#pragma once

#include <QHeaderView>

namespace brindle {

// The report's column titles. A title wider than its column, as a font wider
// than the one the widths were chosen for makes it, ends in "..." instead of
// being cut off mid-letter; its tool tip holds the whole title.
class ReportHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ReportHeader(QWidget *parent = nullptr);

    // The title as the header draws it at its column's width now.
    QString shownTitle(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    int labelWidth(int logicalIndex) const;
};

} // namespace brindle
