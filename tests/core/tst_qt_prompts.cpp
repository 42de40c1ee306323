#include "core/folder_chooser.h"
#include "core/status_log.h"
#include "platform/linux/windows/qt_prompts.h"
#include "support/event_deadline.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using brindle::chooseFolder;
using brindle::Prompts;
using brindle::QtPrompts;
using brindle::StatusLog;
using brindle::test::TempProgramFolder;

namespace {

// Runs `answer` on the dialog once it is up; the dialog blocks the test until then.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> answer)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

} // namespace

class TestQtPrompts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void informShowsTheAskedIcon_data();
    void informShowsTheAskedIcon();
    void askYesNo_data();
    void askYesNo();
    void chooseFolderOpensOnTheInitialFolder();
    void cancelledFolderDialogGivesEmptyText();
    void folderDialogTitleHasNoAcceleratorMark();
};

void TestQtPrompts::informShowsTheAskedIcon_data()
{
    QTest::addColumn<Prompts::Icon>("icon");
    QTest::addColumn<QMessageBox::Icon>("boxIcon");
    QTest::newRow("none") << Prompts::Icon::None << QMessageBox::NoIcon;
    QTest::newRow("information") << Prompts::Icon::Information << QMessageBox::Information;
    QTest::newRow("warning") << Prompts::Icon::Warning << QMessageBox::Warning;
    QTest::newRow("error") << Prompts::Icon::Error << QMessageBox::Critical;
}

void TestQtPrompts::informShowsTheAskedIcon()
{
    QFETCH(Prompts::Icon, icon);
    QFETCH(QMessageBox::Icon, boxIcon);
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    QVERIFY(QTest::qWaitForWindowActive(&owner, brindle::test::deadlineMs()));

    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownTitle, shownText;
    QWidget *shownParent = nullptr;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        shownIcon = box->icon();
        shownTitle = box->windowTitle();
        shownText = box->text();
        shownParent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    QtPrompts prompts;
    prompts.inform(u"Brindle"_s, u"Drive not found."_s, icon);
    QCOMPARE(shownIcon, boxIcon);
    QCOMPARE(shownTitle, u"Brindle"_s);
    QCOMPARE(shownText, u"Drive not found."_s);
    QCOMPARE(shownParent, &owner);
}

void TestQtPrompts::askYesNo_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("pressed");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

void TestQtPrompts::askYesNo()
{
    QFETCH(QMessageBox::StandardButton, pressed);
    QFETCH(bool, answer);
    whenShown<QMessageBox>([pressed](QMessageBox *box) { box->button(pressed)->click(); });
    QtPrompts prompts;
    QCOMPARE(prompts.askYesNo(u"Brindle"_s, u"Delete?"_s), answer);
}

void TestQtPrompts::chooseFolderOpensOnTheInitialFolder()
{
    TempProgramFolder folder;
    const QString start = folder.makeFolder(u"start"_s);
    QString openedOn, title;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        openedOn = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
    });
    QtPrompts prompts;
    const QString chosen = prompts.chooseFolder(u"Pick a folder"_s, start);
    QCOMPARE(openedOn, start);
    QCOMPARE(title, u"Pick a folder"_s);
    QCOMPARE(chosen, start);
}

void TestQtPrompts::cancelledFolderDialogGivesEmptyText()
{
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    QtPrompts prompts;
    QCOMPARE(prompts.chooseFolder(u"Pick a folder"_s, QString()), QString());
}

void TestQtPrompts::folderDialogTitleHasNoAcceleratorMark()
{
    QString title;
    whenShown<QFileDialog>([&title](QFileDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    QtPrompts prompts;
    chooseFolder(prompts, QString(), StatusLog::dialogTitle());
    QCOMPARE(title, u"Select a folder location for the Antivirus status log to be saved."_s);
}

QTEST_MAIN(TestQtPrompts)
#include "tst_qt_prompts.moc"
