#include "ui/windows/antivirus_window.h"

#include "core/settings_store.h"
#include "results/scan_locations.h"
#include "results/windows/report_scan_results.h"
#include "results/windows/results_windows.h"
#include "results/windows/scan_list_binding.h"
#include "scan/windows/scan_page.h"
#include "scan/windows/scan_setup_page.h"
#include "ui/program.h"

#include <QCoreApplication>
#include <QFile>

namespace brindle {

void AntivirusWindow::connectResults()
{
    Program &program = *m_program;
    const ProgramServices &services = program.services();
    m_reportResults = std::make_unique<ReportScanResults>(
        m_scanPage->report(), program.checkedProblems(), program.scanProcedure());
    m_results = new ResultsWindows(
        ResultsWindows::Services{services.settings, program.scanStatusBox(), services.attention,
                                 services.prompts, program.soundCue(), services.drives,
                                 services.walker, services.remover, *m_reportResults,
                                 QFile::encodeName(services.settings.programFolder())},
        this);

    // The removal search is a disk job like the scans: one at a time.
    ScanCoordinator &coordinator = program.coordinator();
    m_results->removal().setDiskGate(
        [&coordinator] { return coordinator.begin(DiskJob::RemovalSearch); },
        [&coordinator] { coordinator.end(DiskJob::RemovalSearch); });
    connect(&coordinator, &ScanCoordinator::jobStarted, this, [this](DiskJob job) {
        if (job == DiskJob::ManualScan || job == DiskJob::ScheduledScan)
            m_results->manualScanStarted();
    });
    // Each Active Agent pass offers every report row to the ignore window's last results.
    connect(&program, &Program::agentPassFinished, m_results, [this](const QStringList &names) {
        for (const QString &name : names)
            m_results->appendToLastResults(name);
    });
    connect(m_scanPage, &ScanPage::openIgnoreListRequested, m_results,
            &ResultsWindows::OpenIgnoreWindow);
    connect(m_scanPage, &ScanPage::ignoreCheckedRequested, m_results,
            &ResultsWindows::AddCheckedToIgnoreList);
    connect(m_scanPage, &ScanPage::deleteCheckedRequested, m_results,
            &ResultsWindows::DeleteCheckedProblems);

    m_scanLocations =
        new ScanLocations(ScanLocations::Services{services.settings, services.prompts,
                                                  program.soundCue(), services.attention},
                          this);
    new ScanListBinding(*m_scanLocations, m_scanSetupPage->scanListView(), program.state().scanList,
                        this);
    connect(m_scanSetupPage, &ScanSetupPage::addLocationRequested, m_scanLocations,
            &ScanLocations::AddScanLocation);
    connect(m_scanSetupPage, &ScanSetupPage::saveScanListRequested, m_scanLocations,
            &ScanLocations::SaveScanList);
    connect(m_scanSetupPage, &ScanSetupPage::locationDoubleClicked, m_scanLocations,
            &ScanLocations::RemoveScanLocation);
}

} // namespace brindle
