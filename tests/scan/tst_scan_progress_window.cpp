#include "core/windows/window_manager.h"
#include "scan/windows/scan_progress_presenter.h"
#include "scan/windows/scan_progress_window.h"
#include "support/event_deadline.h"
#include "support/scan_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace brindle;
using namespace brindle::test;
using namespace Qt::StringLiterals;

class ScanProgressWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsItsTextsAndControls();
    void clockCountsSeconds();
    void followsAScan();
};

void ScanProgressWindowTest::showsItsTextsAndControls()
{
    ScanProgressWindow window;
    QCOMPARE(window.objectName(), u"scan"_s);
    QCOMPARE(window.windowTitle(), u"Scan in Progress"_s);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    for (const QString &caption :
         {u"Scanning in progress, please wait."_s, u"Current File Being Scanned:"_s, u"Time:"_s,
          u"Type of File Being Scanned for:"_s})
        QVERIFY2(texts.contains(caption), qPrintable(caption));
    QVERIFY(window.findChild<QLabel *>(u"Label2"_s));
    QCOMPARE(window.findChild<QLabel *>(u"Label5"_s)->text(), u"0"_s);
    QVERIFY(window.findChild<QLabel *>(u"Label6"_s));

    window.setCurrentFile(u"/home/user/Downloads/a rather long folder name/setup.exe"_s);
    window.setTypeText(u".exe"_s);
    QCOMPARE(window.typeText(), u".exe"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    QVERIFY(window.findChild<QLabel *>(u"Label2"_s)->text().endsWith(u"setup.exe"_s));

    // Shown here only to be looked at: BRINDLE_SHOTS_DIR=/some/folder.
    const QString shots = qEnvironmentVariable("BRINDLE_SHOTS_DIR");
    if (!shots.isEmpty()) {
        window.tick();
        window.tick();
        window.grab().save(QDir(shots).filePath(u"scan-progress-window.png"_s));
    }
}

void ScanProgressWindowTest::clockCountsSeconds()
{
    ScanProgressWindow window;
    for (const QString &expected : {u"1 Second('s)"_s, u"2 Second('s)"_s, u"3 Second('s)"_s}) {
        window.tick();
        QCOMPARE(window.elapsedText(), expected);
    }
    // The real clock drives the same tick.
    BRINDLE_TRY_COMPARE(window.elapsedText(), u"4 Second('s)"_s);
}

void ScanProgressWindowTest::followsAScan()
{
    ScanFixture fixture;
    writeScanDatabases(fixture.folder.path(), {{u"virus.exe"_s, {}, {}, {}, {}}}, {},
                       u"pelltower9"_s);
    fixture.engine->setDefinitionList({u"virus.exe"_s});
    const QString location = fixture.makeLocation(u"c"_s, {"sub/virus.exe"});
    WindowManager windows;
    ScanProgressPresenter presenter(*fixture.engine, windows);

    QPointer<ScanProgressWindow> seen;
    QString seenFile;
    connect(fixture.engine.get(), &ScanEngine::progress, this, [&] {
        seen = presenter.window();
        seenFile = seen ? seen->currentFile() : QString();
    });
    QSignalSpy finished(fixture.engine.get(), &ScanEngine::finished);
    QVERIFY(fixture.engine->startManualScan({location}));
    QVERIFY(presenter.window());
    QVERIFY(presenter.window()->isVisible());
    QVERIFY(finished.wait(brindle::test::deadlineMs()));
    QCOMPARE(seenFile, location + u"/sub/virus.exe"_s);
    BRINDLE_TRY_VERIFY(!seen); // closed, and so destroyed
    QVERIFY(!presenter.window());
}

QTEST_MAIN(ScanProgressWindowTest)
#include "tst_scan_progress_window.moc"
