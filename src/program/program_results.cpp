// The commands of the report, the scan list and the results windows: the
// scan page's and scan setup page's controls, and the ignore, removal and
// Quarantine windows, which read these parts only through the views.
#include "program/program.h"

#include "results/quarantine_list.h"

namespace brindle {

void Program::checkReportRow(int row, bool checked)
{
    if (row >= 0 && row < m_report.rowCount())
        m_report.setChecked(row, checked);
}

void Program::selectScanLocation(int row)
{
    m_scanLocations.setSelectedRow(row);
}

void Program::addScanLocation()
{
    m_scanLocations.addScanLocation();
}

void Program::removeScanLocation(int row)
{
    m_scanLocations.removeScanLocation(row);
}

bool Program::saveScanList()
{
    return m_scanLocations.saveScanList();
}

void Program::openIgnoreWindow()
{
    m_solutionOptions.openIgnoreWindow();
}

void Program::ignoreCheckedProblems()
{
    m_solutionOptions.addCheckedToIgnoreList();
}

void Program::deleteCheckedProblems()
{
    m_solutionOptions.deleteCheckedProblems();
}

void Program::openQuarantine()
{
    m_solutionOptions.openQuarantine();
}

void Program::moveLastResultToIgnoreList(int row)
{
    m_ignoreList.moveLastResult(row);
}

void Program::emptyIgnoreList()
{
    m_ignoreList.empty();
}

bool Program::saveIgnoreList()
{
    return m_ignoreList.saveAndDiscard();
}

void Program::searchInstances()
{
    m_removal.searchInstances();
}

void Program::selectInstance(int row)
{
    m_removal.selectInstance(row);
}

void Program::deleteAllInstances()
{
    m_removal.deleteAllInstances();
}

void Program::deleteSingleInstance()
{
    m_removal.deleteSingleInstance();
}

void Program::discardRemoval()
{
    m_removal.discard();
}

void Program::refreshQuarantine()
{
    m_quarantineList->refresh();
}

QString Program::restoreFromQuarantine(int row)
{
    return m_quarantineList->restore(row);
}

QString Program::deleteFromQuarantine(int row)
{
    return m_quarantineList->deleteForever(row);
}

QString Program::emptyQuarantine()
{
    return m_quarantineList->emptyQuarantine();
}

} // namespace brindle
