#include "results/scan_locations.h"

#include "core/attention_sink.h"
#include "core/folder_chooser.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "platform/prompts.h"

namespace brindle {

QString ScanLocations::chooserTitle()
{
    return QStringLiteral(
        "&Select A Location To Scan: Here you can scan network drives and folders.");
}

QString ScanLocations::savedNotice()
{
    return QStringLiteral(
        "Scan que list saved. This list will be used for every scan from now on until changed.");
}

QString ScanLocations::removeQuestion(const QString &entry)
{
    return QStringLiteral("Are you sure you want to remove list item: ") + entry;
}

QString ScanLocations::defaultScanLocation(const SettingsStore &settings, const QString &systemRoot)
{
    QString location = systemRoot;
    settings.read(settings_schema::defaultScanLocation, location);
    // An empty value (a blank line) names no folder: the root is searched, as
    // the Active Agent does with an empty location.
    return location.isEmpty() ? systemRoot : location;
}

ScanLocations::ScanLocations(Services services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

void ScanLocations::setEntries(const QStringList &entries)
{
    m_model.setStringList(entries);
    setSelectedRow(-1);
}

void ScanLocations::setSelectedRow(int row)
{
    if (row < -1 || row >= m_model.rowCount())
        row = -1;
    if (row != m_selectedRow)
        select(row);
}

void ScanLocations::select(int row)
{
    m_selectedRow = row;
    Q_EMIT selectedRowChanged(row);
}

void ScanLocations::addScanLocation()
{
    m_services.sound.playGated(QStringLiteral("piclocation.WAV"));
    const QString initial =
        m_selectedRow >= 0 ? m_model.index(m_selectedRow).data().toString() : QString();
    const QString chosen = chooseFolder(m_services.prompts, initial, chooserTitle());
    if (chosen.isEmpty())
        return;
    const int row = m_model.rowCount();
    m_model.insertRows(row, 1);
    m_model.setData(m_model.index(row), chosen);
}

void ScanLocations::removeScanLocation(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QString entry = m_model.index(row).data().toString();
    if (!m_services.prompts.askYesNo(QStringLiteral("Brindle Antivirus and Antispyware"),
                                     removeQuestion(entry)))
        return;
    // The selection stays with its entry; the removed entry's goes.
    const int selected = m_selectedRow == row  ? -1
                         : m_selectedRow > row ? m_selectedRow - 1
                                               : m_selectedRow;
    m_model.removeRows(row, 1);
    // Told even when the number stays: it may now mean another entry.
    select(selected);
}

bool ScanLocations::saveScanList()
{
    if (!m_services.settings.write(settings_schema::scanList, entries()))
        return false;
    // Writing selected each entry in turn, leaving the last one selected.
    setSelectedRow(m_model.rowCount() - 1);
    m_services.attention.showAttention(savedNotice());
    return true;
}

} // namespace brindle
