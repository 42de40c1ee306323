#pragma once

#include <QHash>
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
//
// The Active Agent offers every report row's name after each pass, so the
// LastResultsList is bounded: once it holds kLastResultsBound names, a name
// it holds already is not added again; a name it does not hold always is.
class IgnoreListEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kLastResultsBound = 1000;

    static QString savedLine();  // the status line of a save
    static QString noneTicked(); // the notice when no report row is ticked
    // The file keeps one name a line: a name holding a line break cannot be
    // stored, and is refused with this status line rather than left to make
    // the whole list unsavable.
    static bool canHold(const QString &name);
    static QString refusedLine(const QString &name);

    IgnoreListEditor(SettingsStore &settings, StatusBox &scanStatusBox, QObject *parent = nullptr);

    // True from creation until the window closes.
    bool exists() const { return m_exists; }
    // The creation steps, when absent: the file's lines, then the detected
    // names. Does nothing while the lists exist.
    void create(const QStringList &detectionList);

    const QStringListModel &ignoreList() const { return m_ignoreList; }
    const QStringListModel &lastResults() const { return m_lastResults; }
    QStringList ignoreEntries() const { return m_ignoreList.stringList(); }
    QStringList lastResultEntries() const { return m_lastResults.stringList(); }

    // Double-click on the LastResultsList: the entry moves to the end of the
    // ignore list. A row out of range (nothing selected) does nothing; a name
    // the file cannot hold stays where it is, and the status box says why.
    void moveLastResult(int row);
    // "Empty Ignore List": the file changes only when the window closes.
    void empty();
    // For the Active Agent: the names join the LastResultsList, in order, as
    // the bound lets them; the lists are created first when absent.
    void offerLastResults(const QStringList &names, const QStringList &detectionList);
    // Appends names at the end of the ignore list; one the file cannot hold
    // is told (refuse()) instead.
    void appendToIgnoreList(const QStringList &names);
    // Tells the status box that `name` cannot go on the ignore list.
    void refuse(const QString &name);

    // Closing the window: writes the file and reports it once, then the lists
    // are discarded. When the file cannot be written the old one stays whole,
    // the lists stay, and false is returned (the settings store tells why).
    bool saveAndDiscard();

Q_SIGNALS:
    void discarded();

private:
    SettingsStore &m_settings;
    StatusBox &m_statusBox;
    void setLastResults(const QStringList &names);
    void appendLastResults(const QStringList &names);

    bool m_exists = false;
    QStringListModel m_ignoreList;
    QStringListModel m_lastResults;
    QHash<QString, int> m_lastResultCounts; // how often each name stands in m_lastResults
};

} // namespace brindle
