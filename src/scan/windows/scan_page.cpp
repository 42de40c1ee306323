#include "scan/windows/scan_page.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/status_box_view.h"
#include "core/windows/twips_layout.h"
#include "platform/path_text.h"
#include "scan/report_model.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "scan/windows/problem_detail_panel.h"
#include "scan/windows/report_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace brindle {

using namespace page_measures;

namespace {

constexpr int kFrameHeight = 3540;
constexpr int kDetailTop = kFrameHeight + 60;
constexpr int kDetailHeight = 1080; // five lines: the file, the problem, three of description
constexpr int kReportTop = kDetailTop + kDetailHeight + 60;
constexpr int kSideLeft = 5200;
constexpr int kSideWidth = 3600;

} // namespace

ScanPage::ScanPage(const TwipsLayout &layout, const StatusBox &scanStatusBox,
                   const ReportModel &report, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ScanPage"));
    buildResultsFrame(layout, scanStatusBox);
    m_report = new ReportView(report, layout.dpi(), this);
    layout.place(m_report, 0, kReportTop, kContentWidth, kCompactPageHeight - kReportTop);
    connect(m_report, &ReportView::checkRequested, this, &ScanPage::reportCheckRequested);
    buildDetailPanel(layout, report);
}

void ScanPage::buildResultsFrame(const TwipsLayout &layout, const StatusBox &scanStatusBox)
{
    auto *results = new QGroupBox(QStringLiteral("Antivirus / Antispyware Scan Results:"), this);
    results->setObjectName(QStringLiteral("Frame1"));
    layout.place(results, 0, 0, kContentWidth, kFrameHeight);

    auto *statusBox =
        new StatusBoxView(QStringLiteral("Text10"), scanStatusBox, Qt::AlignHCenter, results);
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPointSizeF(8.25);
    boxFont.setBold(true);
    statusBox->setFont(boxFont);
    layout.place(statusBox, 120, 300, 4900, kFrameHeight - 420);

    // The page's name, in the frame's top right corner, above the location.
    m_pageLabel = makeLabel(QStringLiteral("Label13"), {}, results);
    m_pageLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_pageLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e8c;"));
    layout.place(m_pageLabel, kSideLeft + kSideWidth - 1600, 40, 1600, 240);

    auto *locationCaption = makeLabel(QStringLiteral("Label14"),
                                      QStringLiteral("Current Location To Be Scanned"), results);
    layout.place(locationCaption, kSideLeft, 300, kSideWidth, 240);
    m_currentLocation = new QLineEdit(results);
    m_currentLocation->setObjectName(QStringLiteral("Text1"));
    m_currentLocation->setReadOnly(true);
    m_currentLocation->setAccessibleName(QStringLiteral("Current Location To Be Scanned"));
    layout.place(m_currentLocation, kSideLeft, 560, kSideWidth, 330);
    m_statusLine = makeLabel(QStringLiteral("Label19"), {}, results);
    layout.place(m_statusLine, kSideLeft, 960, kSideWidth, 260);
    m_detectedCount = makeLabel(QStringLiteral("labListCount"), {}, results);
    layout.place(m_detectedCount, kSideLeft, 1220, kSideWidth, 260);
    buildSolutionOptions(layout, results);
}

void ScanPage::buildSolutionOptions(const TwipsLayout &layout, QWidget *frame)
{
    QWidget *results = frame;
    auto *solutions =
        makeLabel(QStringLiteral("Label16"), QStringLiteral("Solution Options:"), results);
    solutions->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout.place(solutions, kSideLeft, 1500, kSideWidth, 240);
    auto *openIgnoreList = new LinkButton(QStringLiteral("Label17"),
                                          QStringLiteral("Open  / Edit  Ignore List"), results);
    // The quarantine's link shares the row: the frame has no room below.
    constexpr int kIgnoreLinkWidth = kSideWidth * 16 / 25;
    layout.place(openIgnoreList, kSideLeft, 1740, kIgnoreLinkWidth, 230);
    auto *quarantine =
        new LinkButton(QStringLiteral("lnkQuarantine"), QStringLiteral("Quarantine"), results);
    quarantine->setAccessibleName(QStringLiteral("Open the Quarantine"));
    layout.place(quarantine, kSideLeft + kIgnoreLinkWidth, 1740, kSideWidth - kIgnoreLinkWidth,
                 230);
    connect(quarantine, &QPushButton::clicked, this, &ScanPage::openQuarantineRequested);
    connect(openIgnoreList, &QPushButton::clicked, this, &ScanPage::openIgnoreListRequested);
    using Style = PictureButton::Style;
    auto *ignore = new PictureButton(QStringLiteral("Image13"),
                                     QStringLiteral("Add Checked Problem To Ignore List"),
                                     Style::Action, results);
    layout.place(ignore, kSideLeft, 1990, kSideWidth, 300);
    connect(ignore, &QPushButton::clicked, this, &ScanPage::ignoreCheckedRequested);
    auto *deleteHelp = makeLabel(
        QStringLiteral("Label20"),
        QStringLiteral("To delete a problem, check the box beside a problem and click the red "
                       "button to the right.  You can select as many as you want. So if you want "
                       "to get rid of all of them at once, check their boxes, then press the ed "
                       "Delete Checked Problem button."),
        results);
    // Smaller than the page's text: five lines fit between the two buttons.
    deleteHelp->setStyleSheet(QStringLiteral("color: #3b4452; font-size: 7pt;"));
    layout.place(deleteHelp, kSideLeft, 2320, kSideWidth, 800);
    auto *remove =
        new PictureButton(QStringLiteral("Image14"), QStringLiteral("Delete Checked Problem('s)"),
                          Style::Action, results);
    layout.place(remove, kSideLeft, 3150, kSideWidth, 300);
    connect(remove, &QPushButton::clicked, this, &ScanPage::deleteCheckedRequested);
}

void ScanPage::buildDetailPanel(const TwipsLayout &layout, const ReportModel &report)
{
    // The detail of the row the user selects, between the frame and the report.
    auto *detail = new ProblemDetailPanel(this);
    layout.place(detail, 120, kDetailTop, kContentWidth - 240, kDetailHeight);
    connect(m_report->selectionModel(), &QItemSelectionModel::currentRowChanged, detail,
            [detail, &report](const QModelIndex &current) {
                if (!current.isValid()) {
                    detail->clear();
                    return;
                }
                detail->showDetail(report.row(current.row()));
            });
    // A report emptied by a new scan shows no detail.
    connect(&report, &QAbstractItemModel::modelReset, detail, &ProblemDetailPanel::clear);
}

void ScanPage::follow(const ScanEngine &scan, const ScanNarrator &narrator)
{
    // Every kind of scan, the Active Agent's passes included, shows where it searches.
    connect(&scan, &ScanEngine::locationStarted, this,
            [this](DiskJob, const QString &location) { setCurrentLocation(location); });
    // An Active Agent pass takes its location before autoscan refuses it.
    connect(&scan, &ScanEngine::refused, this, [this, &scan](DiskJob job) {
        if (job == DiskJob::AgentPass)
            setCurrentLocation(scan.currentLocation());
    });
    connect(&narrator, &ScanNarrator::statusLabelChanged, m_statusLine, &QLabel::setText);
    connect(&narrator, &ScanNarrator::countLabelChanged, m_detectedCount, &QLabel::setText);
}

void ScanPage::setCurrentLocation(const QString &location)
{
    // A location keeps the bytes of a name that is not UTF-8; shown, they are U+FFFD.
    m_currentLocation->setText(path_text::forDisplay(location));
}

void ScanPage::setReportShown(bool shown)
{
    m_report->setVisible(shown);
}

void ScanPage::setPageLabel(const QString &text)
{
    m_pageLabel->setText(text);
}

} // namespace brindle
