#pragma once

#include <QObject>
#include <QStringList>
#include <QStringListModel>

namespace brindle {

class SettingsStore;
class StatusBox;

// What the ignore window holds while it exists: its working copy of the
// ignore list ("AntiIgnore.txt") and the LastResultsList, the detected names
// offered for ignoring. The file is the only lasting copy: it is read when the
// window is created and written when it closes, so edits reach scans only
// after closing.
class IgnoreListEditor : public QObject {
    Q_OBJECT
public:
    static QString savedLine();  // the status line of a save
    static QString noneTicked(); // the notice when no report row is ticked

    IgnoreListEditor(SettingsStore &settings, StatusBox &scanStatusBox, QObject *parent = nullptr);

    // True from creation until the window closes.
    bool exists() const { return m_exists; }
    // The creation steps, when absent: the file's lines, then the detected
    // names. Does nothing while the lists exist.
    void create(const QStringList &detectionList);

    QStringListModel &ignoreList() { return m_ignoreList; }
    QStringListModel &lastResults() { return m_lastResults; }
    QStringList ignoreEntries() const { return m_ignoreList.stringList(); }
    QStringList lastResultEntries() const { return m_lastResults.stringList(); }

    // Double-click on the LastResultsList: the entry moves to the end of the
    // ignore list. A row out of range (nothing selected) does nothing.
    void moveLastResult(int row);
    // "Empty Ignore List": the file changes only when the window closes.
    void empty();
    // For the Active Agent: creates the lists first when absent.
    void appendLastResult(const QString &name, const QStringList &detectionList);
    // Appends names at the end of the ignore list.
    void appendToIgnoreList(const QStringList &names);

    // Closing the window: writes the file and reports it once, then the lists
    // are discarded. When the file cannot be written the old one stays whole,
    // the lists stay, and false is returned (the settings store tells why).
    bool saveAndDiscard();

Q_SIGNALS:
    void discarded();

private:
    SettingsStore &m_settings;
    StatusBox &m_statusBox;
    bool m_exists = false;
    QStringListModel m_ignoreList;
    QStringListModel m_lastResults;
};

} // namespace brindle
