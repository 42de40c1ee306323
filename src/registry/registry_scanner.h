#pragma once

#include "platform/registry_hives.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace brindle {

class Prompts;

// The registry scanner behind the window "Reg": compares the names of the
// keys directly under one root key with the registry codes, lists every key
// whose name contains a code (once per code that matches), and deletes a
// listed key on request. Reading the hives runs on a worker thread, since a
// real HKEY_LOCAL_MACHINE hive is several MB; everything else, and every
// signal, happens on the thread that owns the scanner.
class RegistryScanner : public QObject {
    Q_OBJECT
public:
    // Fills the code list from the registry code database; false and *error
    // when it cannot.
    using CodeLoader = std::function<bool(QStringList &codes, QString *error)>;

    static QString statusHeader();    // " +--= Status Box =--+"
    static QStringList branchNames(); // the branch list: HKEY_LOCAL_MACHINE, HKEY_USERS
    static QStringList modeNames();   // the mode list: "Portion"

    RegistryScanner(RegistryHives &hives, Prompts &prompts, CodeLoader loadCodes,
                    QObject *parent = nullptr);
    ~RegistryScanner() override; // stops a scan in progress and waits for its worker

    // The window's loading: the codes afresh from the database, the status
    // box at its header, the first branch and mode, FindWhat empty, MatchCase off.
    void load();
    // The window's unloading: the codes and results go; a running scan is dropped.
    void unload();
    bool isLoaded() const { return m_loaded; }

    void startRegistryScan();
    // Deletes the key that the result at `selectedRow` names under the
    // branch; -1 when no result is selected.
    void deleteRegistryProblem(int selectedRow);
    void clearStatusBox();

    const QStringList &registryCodeList() const { return m_registryCodes; }
    void setRegistryCodeList(const QStringList &codes) { m_registryCodes = codes; }
    int branchIndex() const { return m_branchIndex; }
    void selectBranch(int index); // an index of branchNames()
    RegistryHives::Root searchBranch() const;
    int SearchMode() const { return m_searchMode; }
    void setSearchMode(int mode) { m_searchMode = mode; }
    bool MatchCase() const { return m_matchCase; }
    void setMatchCase(bool on) { m_matchCase = on; }
    const QString &FindWhat() const { return m_findWhat; }

    const QString &statusText() const { return m_statusText; }
    const QStringList &results() const { return m_results; }
    const QString &resultsCaption() const { return m_resultsCaption; } // Label3
    const QString &summary() const { return m_summary; }               // Text4
    bool isScanning() const { return m_worker != nullptr; }

Q_SIGNALS:
    void statusTextChanged(const QString &text);
    void resultsReset(const QStringList &results);
    void resultsAppended(const QStringList &names);
    void resultsCaptionChanged(const QString &caption);
    void scanningChanged(bool scanning);
    void scanFinished();

private:
    struct ScanOutcome;

    void appendStatus(const QString &line);
    void setStatus(const QString &text);
    void resetResults(const QStringList &results);
    void setResultsCaption(qsizetype count);
    void setCountCaption(qsizetype count); // the caption and the summary
    void finishScan(const ScanOutcome &outcome);
    void searchOneCode(const ScanOutcome &outcome, qsizetype codeIndex);
    void stopWorker();

    RegistryHives &m_hives;
    Prompts &m_prompts;
    CodeLoader m_loadCodes;

    bool m_loaded = false;
    QStringList m_registryCodes; // List2
    int m_branchIndex = 0;       // Combo1
    int m_searchMode = 0;        // Combo2
    bool m_matchCase = false;    // Check1
    QString m_findWhat;          // Text1
    QString m_statusText;        // Text3
    QStringList m_results;       // listreg
    QString m_resultsCaption;    // Label3
    QString m_summary;           // Text4

    QThread *m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_generation = 0; // a scan's outcome counts only for the load it started in
};

} // namespace brindle
