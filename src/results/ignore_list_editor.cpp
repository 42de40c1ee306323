#include "results/ignore_list_editor.h"

#include "core/settings_store.h"
#include "core/status_box.h"

namespace brindle {

namespace {

void appendTo(QStringListModel &model, const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    const int first = model.rowCount();
    model.insertRows(first, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        model.setData(model.index(first + i), entries.at(i));
}

} // namespace

QString IgnoreListEditor::savedLine()
{
    return QStringLiteral("Antivirus/Spyware Ignore List Saved.");
}

QString IgnoreListEditor::noneTicked()
{
    return QStringLiteral(
        "You must select atleast one problem if you want to add it to the ignore list.");
}

bool IgnoreListEditor::canHold(const QString &name)
{
    return !name.contains(u'\r') && !name.contains(u'\n');
}

QString IgnoreListEditor::refusedLine(const QString &name)
{
    QString shown = name;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral("Not added to the ignore list: \"%1\" holds a line break, and the "
                          "ignore list keeps one name a line.")
        .arg(shown);
}

IgnoreListEditor::IgnoreListEditor(SettingsStore &settings, StatusBox &scanStatusBox,
                                   QObject *parent)
    : QObject(parent), m_settings(settings), m_statusBox(scanStatusBox)
{
}

void IgnoreListEditor::create(const QStringList &detectionList)
{
    if (m_exists)
        return;
    m_exists = true;
    m_ignoreList.setStringList(m_settings.read(settings_schema::ignoreList));
    setLastResults(detectionList);
}

void IgnoreListEditor::setLastResults(const QStringList &names)
{
    m_lastResults.setStringList(names);
    m_lastResultCounts.clear();
    for (const QString &name : names)
        ++m_lastResultCounts[name];
}

void IgnoreListEditor::appendLastResults(const QStringList &names)
{
    appendTo(m_lastResults, names);
    for (const QString &name : names)
        ++m_lastResultCounts[name];
}

void IgnoreListEditor::moveLastResult(int row)
{
    if (row < 0 || row >= m_lastResults.rowCount())
        return;
    const QString name = m_lastResults.index(row).data().toString();
    if (!canHold(name)) {
        refuse(name);
        return;
    }
    appendTo(m_ignoreList, {name});
    m_lastResults.removeRows(row, 1);
    const auto count = m_lastResultCounts.find(name);
    if (count != m_lastResultCounts.end() && --*count == 0)
        m_lastResultCounts.erase(count);
}

void IgnoreListEditor::empty()
{
    m_ignoreList.setStringList({});
}

void IgnoreListEditor::offerLastResults(const QStringList &names, const QStringList &detectionList)
{
    create(detectionList);
    QStringList added;
    qsizetype size = m_lastResults.rowCount();
    for (const QString &name : names) {
        if (size >= kLastResultsBound &&
            (m_lastResultCounts.contains(name) || added.contains(name)))
            continue;
        added.append(name);
        ++size;
    }
    appendLastResults(added);
}

void IgnoreListEditor::appendToIgnoreList(const QStringList &names)
{
    QStringList storable;
    for (const QString &name : names) {
        if (canHold(name))
            storable.append(name);
        else
            refuse(name);
    }
    appendTo(m_ignoreList, storable);
}

void IgnoreListEditor::refuse(const QString &name)
{
    m_statusBox.append(refusedLine(name));
}

bool IgnoreListEditor::saveAndDiscard()
{
    if (!m_exists)
        return true;
    if (!m_settings.write(settings_schema::ignoreList, m_ignoreList.stringList()))
        return false;
    m_statusBox.append(savedLine());
    m_exists = false;
    m_ignoreList.setStringList({});
    setLastResults({});
    Q_EMIT discarded();
    return true;
}

} // namespace brindle
