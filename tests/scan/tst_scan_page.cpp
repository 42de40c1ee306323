#include "core/status_box.h"
#include "core/windows/status_box_view.h"
#include "core/windows/twips_layout.h"
#include "scan/report_model.h"
#include "scan/windows/report_header.h"
#include "scan/windows/report_view.h"
#include "scan/windows/scan_page.h"
#include "support/event_deadline.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

namespace {

// The longest description a definition can hold: 255 characters of words.
QString longestDescription()
{
    QString text;
    while (text.size() < 250)
        text += u"spreads through shares "_s;
    return text.left(255);
}

// The widget's rectangle in the page's coordinates.
QRect onPage(const QWidget *widget, const QWidget *page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

} // namespace

// The scan page as a user sees it: whether what it shows can be read.
class ScanPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void detailShowsTheWholeDescriptionAboveTheReport();
    void columnTitlesFitOrEndInDots();
    void statusBoxFollowsItsNewestLine();
    void statusBoxLeftWhereTheReaderScrolled();

private:
    StatusBoxView *statusBoxView() const { return m_page->findChild<StatusBoxView *>(u"Text10"_s); }
    void appendScanLines(int scan);

    StatusBox m_statusBox;
    ReportModel m_report;
    std::unique_ptr<ScanPage> m_page;
};

void ScanPageTest::init()
{
    m_statusBox.reset();
    m_report.clear();
    m_page = std::make_unique<ScanPage>(TwipsLayout(96), m_statusBox, m_report, nullptr);
    m_page->resize(TwipsLayout(96).px(page_measures::kContentWidth),
                   TwipsLayout(96).px(page_measures::kCompactPageHeight));
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), deadlineMs()));
}

void ScanPageTest::cleanup()
{
    m_page.reset();
}

void ScanPageTest::appendScanLines(int scan)
{
    // What one manual scan adds to the box.
    m_statusBox.append(u"Scanning in progress...Please Wait.. (scan %1)"_s.arg(scan));
    m_statusBox.append(u"0 Detected File(s) found is on your ignore list and has been removed "
                       "from your search results."_s);
    m_statusBox.append(u"Scanning Complete, Results are below"_s);
    m_statusBox.append(u"Number of Detected Files Found: %1"_s.arg(scan));
}

void ScanPageTest::detailShowsTheWholeDescriptionAboveTheReport()
{
    m_report.appendRow(
        Detection{{u"virus.exe"_s, "virus.exe", "/home/ann/virus.exe"},
                  {u"virus.exe"_s, u"Virus"_s, u"Trojan"_s, u"High"_s, longestDescription()}});
    ReportView &view = m_page->report();
    view.setCurrentIndex(view.model()->index(0, 0));
    auto *description = m_page->findChild<QLabel *>(u"Label36"_s);
    QVERIFY(description->text().endsWith(longestDescription()));
    // Every line of it fits in the label, and the label ends above the report's header.
    QVERIFY2(description->heightForWidth(description->width()) <= description->height(),
             qPrintable(u"%1 > %2"_s.arg(description->heightForWidth(description->width()))
                            .arg(description->height())));
    QVERIFY(onPage(description, m_page.get()).bottom() < onPage(&view, m_page.get()).top());
    const auto *file = m_page->findChild<QLabel *>(u"Label15"_s);
    QCOMPARE(file->text(), u"Filename: /home/ann/virus.exe"_s);
}

void ScanPageTest::columnTitlesFitOrEndInDots()
{
    auto *header = qobject_cast<ReportHeader *>(m_page->report().header());
    QVERIFY(header);
    // At the documented widths and the report's face every title fits.
    for (int column = 0; column < ReportModel::ColumnCount; ++column)
        QCOMPARE(header->shownTitle(column),
                 m_report.headerData(column, Qt::Horizontal).toString());
    // A column too narrow for its title shows its start and "...", never a cut letter.
    header->resizeSection(ReportModel::ProblemType,
                          header->sectionSize(ReportModel::ProblemType) / 2);
    const QString shown = header->shownTitle(ReportModel::ProblemType);
    QVERIFY2(shown.endsWith(u'\u2026') && u"Type of Problem"_s.startsWith(shown.chopped(1)),
             qPrintable(shown));
}

void ScanPageTest::statusBoxFollowsItsNewestLine()
{
    StatusBoxView *box = statusBoxView();
    QScrollBar *bar = box->verticalScrollBar();
    const int caret = box->textCursor().position();
    // Start-up's lines, then scan after scan until the box holds more than it shows.
    for (int line = 0; line < 6; ++line)
        m_statusBox.append(u"A line of start-up"_s);
    for (int scan = 1; scan <= 3; ++scan) {
        appendScanLines(scan);
        QCOMPARE(bar->value(), bar->maximum());
    }
    QVERIFY(bar->maximum() > 0);
    // The newest line is in view, and the caret stayed where it was.
    const QTextBlock last = box->document()->lastBlock();
    QCOMPARE(last.text(), u"Number of Detected Files Found: 3"_s);
    QTextCursor end(last);
    QVERIFY(box->viewport()->rect().contains(box->cursorRect(end)));
    QCOMPARE(box->textCursor().position(), caret);
}

void ScanPageTest::statusBoxLeftWhereTheReaderScrolled()
{
    StatusBoxView *box = statusBoxView();
    QScrollBar *bar = box->verticalScrollBar();
    for (int scan = 1; scan <= 3; ++scan)
        appendScanLines(scan);
    QVERIFY(bar->maximum() > 0);
    bar->setValue(0); // the reader goes back to the first lines
    appendScanLines(4);
    QCOMPARE(bar->value(), 0);
    // Scrolled back to the end, the box follows again.
    bar->setValue(bar->maximum());
    appendScanLines(5);
    QCOMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(ScanPageTest)
#include "tst_scan_page.moc"
