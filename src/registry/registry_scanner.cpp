#include "registry/registry_scanner.h"

#include "platform/prompts.h"
#include "registry/registry_search.h"

#include <QThread>

namespace brindle {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// What the worker found: the keys of the branch and, for each code of the
// scan, the keys it matches.
struct RegistryScanner::ScanOutcome {
    RegistryHives::Listing listing;
    QStringList codes;
    QList<QStringList> matches;
};

QString RegistryScanner::statusHeader()
{
    return QStringLiteral(" +--= Status Box =--+");
}

QStringList RegistryScanner::branchNames()
{
    return {RegistryHives::rootName(RegistryHives::Root::LocalMachine),
            RegistryHives::rootName(RegistryHives::Root::Users)};
}

QStringList RegistryScanner::modeNames()
{
    return {QStringLiteral("Portion")};
}

RegistryScanner::RegistryScanner(RegistryHives &hives, Prompts &prompts, CodeLoader loadCodes,
                                 QObject *parent)
    : QObject(parent), m_hives(hives), m_prompts(prompts), m_loadCodes(std::move(loadCodes)),
      m_statusText(statusHeader())
{
}

RegistryScanner::~RegistryScanner()
{
    stopWorker();
}

void RegistryScanner::stopWorker()
{
    if (!m_worker)
        return;
    m_cancel->store(true);
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

// ---------------------------------------------------------------- load and unload

void RegistryScanner::load()
{
    m_registryCodes.clear();
    QString error;
    const bool codesLoaded = m_loadCodes && m_loadCodes(m_registryCodes, &error);
    setStatus(statusHeader());
    if (!codesLoaded) {
        m_registryCodes.clear(); // half a list would scan for less than the user thinks
        appendStatus(QStringLiteral("The registry codes could not be loaded: %1").arg(error));
    }
    m_branchIndex = 0;
    m_searchMode = RegistrySearch::Portion;
    m_findWhat.clear();
    m_matchCase = false;
    resetResults({});
    m_summary.clear();
    m_resultsCaption.clear();
    Q_EMIT resultsCaptionChanged(m_resultsCaption);
    m_loaded = true;
}

void RegistryScanner::unload()
{
    // A scan still running ends early; what it finds belongs to no load.
    if (m_worker)
        m_cancel->store(true);
    ++m_generation;
    m_registryCodes.clear();
    resetResults({});
    m_loaded = false;
}

// ---------------------------------------------------------------- fields

void RegistryScanner::selectBranch(int index)
{
    if (index >= 0 && index < branchNames().size())
        m_branchIndex = index;
}

RegistryHives::Root RegistryScanner::searchBranch() const
{
    return m_branchIndex == 1 ? RegistryHives::Root::Users : RegistryHives::Root::LocalMachine;
}

void RegistryScanner::setStatus(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged(m_statusText);
}

void RegistryScanner::appendStatus(const QString &line)
{
    setStatus(m_statusText + kCrLf + line);
}

void RegistryScanner::clearStatusBox()
{
    setStatus(statusHeader());
}

void RegistryScanner::resetResults(const QStringList &results)
{
    m_results = results;
    Q_EMIT resultsReset(m_results);
}

void RegistryScanner::setResultsCaption(qsizetype count)
{
    m_resultsCaption =
        QString::number(count) + QStringLiteral(" Possible Problematic Registry Keys");
    Q_EMIT resultsCaptionChanged(m_resultsCaption);
}

void RegistryScanner::setCountCaption(qsizetype count)
{
    setResultsCaption(count);
    m_summary = QStringLiteral("Scanning Complete") + QString::number(count) +
                QStringLiteral(" Possible Problematic Registry Keys Detected.");
}

// ---------------------------------------------------------------- scan

void RegistryScanner::startRegistryScan()
{
    if (isScanning())
        return;
    resetResults({});
    appendStatus(QStringLiteral("Scanning in progress...Please Wait.."));

    // The worker gets copies of everything it reads, and one flag that says stop.
    auto outcome = std::make_shared<ScanOutcome>();
    outcome->codes = m_registryCodes;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    RegistryHives &hives = m_hives;
    const RegistryHives::Root root = searchBranch();
    const int mode = m_searchMode;
    const bool matchCase = m_matchCase;
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    m_worker = QThread::create([&hives, outcome, cancel, root, mode, matchCase] {
        outcome->listing = hives.subKeys(root, cancel.get());
        if (outcome->listing.opened)
            outcome->matches = RegistrySearch::searchAll(outcome->listing.subKeys, outcome->codes,
                                                         mode, matchCase, cancel.get());
    });
    const quint64 generation = m_generation;
    connect(m_worker, &QThread::finished, this, [this, outcome, generation] {
        if (generation == m_generation)
            finishScan(*outcome);
        m_worker->deleteLater();
        m_worker = nullptr;
        Q_EMIT scanningChanged(false);
        Q_EMIT scanFinished();
    });
    m_worker->start();
    Q_EMIT scanningChanged(true);
}

void RegistryScanner::finishScan(const ScanOutcome &outcome)
{
    const quint64 generation = m_generation;
    for (const QString &note : outcome.listing.notes)
        appendStatus(note);
    // Without any registry one box says so, instead of a refusal per code.
    const bool noRegistry = !outcome.listing.noRegistry.isEmpty();
    if (noRegistry)
        m_prompts.inform(QStringLiteral("Search Registry Keys"), outcome.listing.noRegistry,
                         Prompts::Icon::None);
    for (qsizetype i = 0; i < (noRegistry ? 0 : outcome.codes.size()); ++i) {
        // A message box runs the event loop: the window may be unloaded meanwhile.
        if (generation != m_generation)
            return;
        m_findWhat = outcome.codes[i];
        searchOneCode(outcome, i);
    }
    if (generation != m_generation)
        return;
    setCountCaption(m_results.size());
    appendStatus(m_summary);
}

void RegistryScanner::searchOneCode(const ScanOutcome &outcome, qsizetype codeIndex)
{
    if (!outcome.listing.opened || codeIndex >= outcome.matches.size()) {
        m_prompts.inform(QStringLiteral("Search Registry Keys"), QStringLiteral("Cannot open key."),
                         Prompts::Icon::None);
        return;
    }
    const QStringList &found = outcome.matches[codeIndex];
    m_results.append(found);
    if (!found.isEmpty())
        Q_EMIT resultsAppended(found);
    setCountCaption(found.size());
}

// ---------------------------------------------------------------- delete

void RegistryScanner::deleteRegistryProblem(int selectedRow)
{
    if (isScanning()) {
        appendStatus(QStringLiteral("Wait for the scan to finish before deleting a registry key."));
        return;
    }
    if (selectedRow < 0 || selectedRow >= m_results.size()) {
        appendStatus(QStringLiteral("No registry key selected: click a search result first, then "
                                    "Delete Registry Problem."));
        return;
    }
    const QString name = m_results.at(selectedRow);
    const QString keyPath = RegistryHives::rootName(searchBranch()) + u'\\' + name + u'\\';
    const RegistryHives::DeleteOutcome outcome = m_hives.deleteSubKey(searchBranch(), name);
    switch (outcome.result) {
    case RegistryHives::Deletion::Deleted:
        appendStatus(QStringLiteral("Registry key deleted: ") + keyPath);
        break;
    case RegistryHives::Deletion::NotFound:
        appendStatus(QStringLiteral("Registry key already gone: ") + keyPath);
        break;
    case RegistryHives::Deletion::Protected:
    case RegistryHives::Deletion::RegistryBusy:
    case RegistryHives::Deletion::Failed:
        appendStatus(QStringLiteral("Registry key not deleted: ") + outcome.detail);
        return;
    }
    // The key is gone: every result that names it goes too.
    QStringList remaining = m_results;
    remaining.removeAll(name);
    resetResults(remaining);
    setResultsCaption(m_results.size());
}

} // namespace brindle
