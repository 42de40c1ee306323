#include "scan/windows/scan_page.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/status_box_view.h"
#include "core/windows/twips_layout.h"
#include "definitions/problem_detail.h"
#include "scan/checked_problem_list.h"
#include "scan/scan_procedure.h"
#include "scan/windows/problem_detail_panel.h"
#include "scan/windows/report_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace brindle {

using namespace page_measures;

namespace {

constexpr int kFrameHeight = 2700;
constexpr int kDetailTop = kFrameHeight + 60;
constexpr int kDetailHeight = 900;
constexpr int kReportTop = kDetailTop + kDetailHeight + 60;
constexpr int kSideLeft = 5200;
constexpr int kSideWidth = 3600;

} // namespace

ScanPage::ScanPage(const TwipsLayout &layout, StatusBox &scanStatusBox, CheckedProblemList &checked,
                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ScanPage"));
    buildResultsFrame(layout, scanStatusBox);
    m_report = new ReportView(checked, layout.dpi(), this);
    layout.place(m_report, 0, kReportTop, kContentWidth, kCompactPageHeight - kReportTop);
    buildDetailPanel(layout);
    buildHiddenFoundTable(layout);
}

void ScanPage::buildResultsFrame(const TwipsLayout &layout, StatusBox &scanStatusBox)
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
    layout.place(statusBox, 120, 300, 4900, 2280);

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

    auto *solutions =
        makeLabel(QStringLiteral("Label16"), QStringLiteral("Solution Options:"), results);
    solutions->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout.place(solutions, kSideLeft, 1500, kSideWidth, 240);
    auto *openIgnoreList = new LinkButton(QStringLiteral("Label17"),
                                          QStringLiteral("Open  / Edit  Ignore List"), results);
    layout.place(openIgnoreList, kSideLeft, 1740, kSideWidth, 230);
    connect(openIgnoreList, &QPushButton::clicked, this, &ScanPage::openIgnoreListRequested);
    using Style = PictureButton::Style;
    auto *ignore = new PictureButton(QStringLiteral("Image13"),
                                     QStringLiteral("Add Checked Problem To Ignore List"),
                                     Style::Action, results);
    layout.place(ignore, kSideLeft, 1990, kSideWidth, 300);
    connect(ignore, &QPushButton::clicked, this, &ScanPage::ignoreCheckedRequested);
    auto *remove =
        new PictureButton(QStringLiteral("Image14"), QStringLiteral("Delete Checked Problem('s)"),
                          Style::Action, results);
    layout.place(remove, kSideLeft, 2330, kSideWidth, 300);
    connect(remove, &QPushButton::clicked, this, &ScanPage::deleteCheckedRequested);
}

void ScanPage::buildDetailPanel(const TwipsLayout &layout)
{
    // The detail of the row the user selects, between the frame and the report.
    auto *detail = new ProblemDetailPanel(this);
    layout.place(detail, 120, kDetailTop, kContentWidth - 240, kDetailHeight);
    connect(m_report, &QTreeWidget::currentItemChanged, detail,
            [detail](const QTreeWidgetItem *row) {
                if (!row) {
                    detail->clear();
                    return;
                }
                detail->showDetail(
                    {row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)});
            });
}

void ScanPage::buildHiddenFoundTable(const TwipsLayout &layout)
{
    // The scan's numbered working table; kept hidden as a record of the last pass.
    auto *foundFileTable = new QTreeWidget(this);
    foundFileTable->setObjectName(QStringLiteral("lvwFound2"));
    foundFileTable->setHeaderLabels({QStringLiteral("File Nbr"), QStringLiteral("File Name")});
    foundFileTable->setColumnWidth(0, layout.px(1000));
    foundFileTable->setColumnWidth(1, layout.px(3000));
    foundFileTable->hide();
}

void ScanPage::follow(const ScanProcedure &scan)
{
    connect(&scan, &ScanProcedure::started, this, [this](ScanKind kind) {
        if (kind == ScanKind::Manual)
            m_report->clearRows();
    });
    connect(&scan, &ScanProcedure::statusLineChanged, m_statusLine, &QLabel::setText);
    connect(&scan, &ScanProcedure::locationStarted, this, &ScanPage::setCurrentLocation);
    connect(&scan, &ScanProcedure::reportRowAppended, m_report, &ReportView::appendRow);
    connect(&scan, &ScanProcedure::finished, this, [this](const ScanResult &result) {
        m_detectedCount->setText(result.detectedCountText);
    });
}

void ScanPage::setCurrentLocation(const QString &location)
{
    m_currentLocation->setText(location);
}

void ScanPage::setPageLabel(const QString &text)
{
    m_pageLabel->setText(text);
}

} // namespace brindle
