#include "results/windows/scan_setup_page.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/read_only_model.h"
#include "core/windows/twips_layout.h"
#include "results/scan_locations.h"

#include <QLabel>
#include <QListView>

namespace brindle {

using namespace page_measures;

namespace {

constexpr int kHalfWidth = (kContentWidth - 180) / 2;

} // namespace

ScanSetupPage::ScanSetupPage(const TwipsLayout &layout, const ScanLocations &locations,
                             QWidget *parent)
    : QWidget(parent), m_locations(locations)
{
    setObjectName(QStringLiteral("ScanSetupPage"));
    buildStatusSection(layout);
    buildQueueSection(layout);
    showScanList();
}

void ScanSetupPage::buildStatusSection(const TwipsLayout &layout)
{
    auto *statusHeader =
        new PictureButton(QStringLiteral("Image58"), QStringLiteral("Scan Setup Status:"),
                          PictureButton::Style::Section, this);
    layout.place(statusHeader, 0, 0, kContentWidth, 300);
    m_definitionsCount = makeLabel(QStringLiteral("Label12"), {}, this);
    layout.place(m_definitionsCount, 90, 360, kHalfWidth, 260);
    m_protectionFigure = makeLabel(QStringLiteral("Label22"), {}, this);
    layout.place(m_protectionFigure, 90, 640, kHalfWidth, 520);

    const char16_t *periodNames[] = {u"Every Week:", u"Every Day:", u"Every Two Days:",
                                     u"Turn off Scheduled Scanning:"};
    const char16_t *markNames[] = {u"Label67", u"Label68", u"Label69", u"Label18"};
    for (int i = 0; i < 4; ++i) {
        auto *caption = makeLabel(QStringLiteral("FilePeriod%1").arg(i),
                                  QString::fromUtf16(periodNames[i]), this);
        layout.place(caption, kHalfWidth + 270, 360 + i * 250, 2900, 250);
        auto *mark =
            makeLabel(QString::fromUtf16(markNames[i]), QStringLiteral("Not Selected"), this);
        layout.place(mark, kHalfWidth + 3200, 360 + i * 250, kHalfWidth - 3200, 250);
        m_filePeriodMarks.append(mark);
    }
}

void ScanSetupPage::buildQueueSection(const TwipsLayout &layout)
{
    using Style = PictureButton::Style;
    auto *queueHeader = new PictureButton(
        QStringLiteral("Image59"), QStringLiteral("Locations to Scan Que:"), Style::Section, this);
    layout.place(queueHeader, 0, 1440, kHalfWidth, 300);
    auto *intro = makeLabel(
        QStringLiteral("Label84"),
        QStringLiteral(
            "Below  is a list of the locations the next antivirus / antispyware scan will "
            "search. If you would like to remove a location, double click on it from the "
            "list below. "),
        this);
    layout.place(intro, 0, 1800, kHalfWidth, 960);
    m_scanList = new QListView(this);
    m_scanList->setObjectName(QStringLiteral("List8"));
    m_scanList->setAccessibleName(QStringLiteral("Locations to scan"));
    m_scanList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scanList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout.place(m_scanList, 0, 2800, kHalfWidth, kFullPageHeight - 2800);
    connect(m_scanList, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT removeLocationRequested(index.row()); });

    auto *specialHeader =
        new PictureButton(QStringLiteral("Image60"), QStringLiteral("Special / Network Locations:"),
                          Style::Section, this);
    layout.place(specialHeader, kHalfWidth + 180, 1440, kHalfWidth, 300);
    auto *addLink = new LinkButton(
        QStringLiteral("Label85"),
        QStringLiteral(
            "Click here to select an individual folder or a network location to be added "
            "to the scan que."),
        this);
    layout.place(addLink, kHalfWidth + 270, 1800, kHalfWidth - 90, 720);
    connect(addLink, &QPushButton::clicked, this, &ScanSetupPage::addLocationRequested);
    auto *saveLink = new LinkButton(
        QStringLiteral("Label86"),
        QStringLiteral("If you would like to save your scan setup list so that ALL scans in the "
                       "future include the paths in the scan que, click here."),
        this);
    layout.place(saveLink, kHalfWidth + 270, 2800, kHalfWidth - 90, 720);
    connect(saveLink, &QPushButton::clicked, this, &ScanSetupPage::saveListRequested);
}

void ScanSetupPage::showScanList()
{
    m_scanList->setModel(new ReadOnlyModel(m_locations.model(), this));
    connect(m_scanList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { Q_EMIT rowSelected(current.row()); });
    connect(&m_locations, &ScanLocations::selectedRowChanged, this, &ScanSetupPage::selectRow);
}

void ScanSetupPage::selectRow(int row)
{
    const QModelIndex index = m_scanList->model()->index(row, 0);
    if (index.isValid())
        m_scanList->setCurrentIndex(index);
    else
        m_scanList->selectionModel()->clear();
}

void ScanSetupPage::setDefinitionsCount(const QString &line)
{
    m_definitionsCount->setText(line);
}

void ScanSetupPage::setProtectionFigure(const QString &line)
{
    m_protectionFigure->setText(line);
}

void ScanSetupPage::setFilePeriodMarks(const QStringList &marks)
{
    for (int i = 0; i < m_filePeriodMarks.size(); ++i)
        m_filePeriodMarks[i]->setText(marks.value(i));
}

} // namespace brindle
