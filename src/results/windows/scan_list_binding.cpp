#include "results/windows/scan_list_binding.h"

#include "results/scan_locations.h"

#include <QListWidget>

namespace brindle {

ScanListBinding::ScanListBinding(ScanLocations &locations, QListWidget &view, QStringList &scanList,
                                 QObject *parent)
    : QObject(parent), m_locations(locations), m_view(view), m_scanList(scanList)
{
    QStringListModel &model = locations.model();
    for (auto signal : {&QStringListModel::rowsInserted, &QStringListModel::rowsRemoved})
        connect(&model, signal, this, &ScanListBinding::showEntries);
    connect(&model, &QStringListModel::modelReset, this, &ScanListBinding::showEntries);
    connect(&model, &QStringListModel::dataChanged, this, &ScanListBinding::showEntries);
    connect(&locations, &ScanLocations::selectedRowChanged, &view,
            qOverload<int>(&QListWidget::setCurrentRow));
    connect(&view, &QListWidget::currentRowChanged, &locations, &ScanLocations::setSelectedRow);
    locations.setEntries(scanList);
}

void ScanListBinding::showEntries()
{
    m_scanList = m_locations.entries();
    const QSignalBlocker quiet(&m_view);
    m_view.clear();
    m_view.addItems(m_scanList);
    m_view.setCurrentRow(m_locations.selectedRow());
}

} // namespace brindle
