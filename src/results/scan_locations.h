#pragma once

#include <QObject>
#include <QStringList>
#include <QStringListModel>

namespace brindle {

class AttentionSink;
class Prompts;
class SettingsStore;
class SoundCue;

// The ScanList of the scan-setup page as a list model the page shows, with
// its editing: adding a folder, removing an entry after a question, saving
// to "scanlist.txt". The page keeps its selection in step with
// setSelectedRow() and follows selectedRowChanged().
class ScanLocations : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings;
        Prompts &prompts;
        SoundCue &sound;
        AttentionSink &attention;
    };

    static QString chooserTitle(); // the folder dialog's title
    static QString savedNotice();  // the Attention text of a save
    static QString removeQuestion(const QString &entry);

    // The single location of the countdown scan and the Active Agent: the
    // last value of "Scanlocation.txt", else (no value, or an empty one) the
    // system's root.
    static QString defaultScanLocation(const SettingsStore &settings, const QString &systemRoot);

    explicit ScanLocations(Services services, QObject *parent = nullptr);

    const QStringListModel &model() const { return m_model; }
    QStringList entries() const { return m_model.stringList(); }
    void setEntries(const QStringList &entries);

    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row);

    // The folder dialog opens on the selected entry; a chosen folder goes to
    // the end of the list, duplicates and all.
    void addScanLocation();
    // A double-click on an entry: removed after a Yes. Out of range does nothing.
    void removeScanLocation(int row);
    // Writes the list and says so. False when the file cannot be written:
    // the old file stays whole and the settings store tells why.
    bool saveScanList();

Q_SIGNALS:
    void selectedRowChanged(int row);

private:
    void select(int row);

    Services m_services;
    QStringListModel m_model;
    int m_selectedRow = -1;
};

} // namespace brindle
