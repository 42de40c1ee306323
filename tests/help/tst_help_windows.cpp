/*
 * Checks the help windows from the outside: it opens them, clicks buttons and menu entries found
 * by caption, and compares what can be seen or was recorded afterwards. The shell and the sound
 * output are recorders held in a Services object, so an opened address or a played cue lands in a
 * list that the test can read. Closing a window and merely hiding it are different outcomes here,
 * told apart by spying on the closing signal. Tests that come in pairs take their captions and
 * expected results from a table, one row per run.
 */
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "support/event_deadline.h"
#include "support/recording_shell.h"
#include "support/recording_sound_output.h"
#include "support/temp_program_folder.h"
#include "ui/help/support_addresses.h"
#include "ui/help/windows/about_window.h"
#include "ui/help/windows/help_menu_window.h"
#include "ui/help/windows/help_section_window.h"
#include "ui/help/windows/licence_agreement_window.h"
#include "ui/help/windows/terms_of_service_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace brindle;
using brindle::test::RecordingShell;
using brindle::test::RecordingSoundOutput;
using brindle::test::TempProgramFolder;

namespace {

// Searches all descendants, not just direct children, and returns the first button whose
// accessible name or text equals the caption in full. Spaces count: "End  User Licence Agreement "
// is found only with its double space and its trailing one. Gives null when nothing matches.
QAbstractButton *buttonNamed(QWidget &window, const QString &caption)
{
    const QList<QAbstractButton *> buttons = window.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->accessibleName() == caption || button->text() == caption)
            return button;
    }
    return nullptr;
}

// Looks only at entries sitting directly on the menu bar, so an entry inside a drop-down menu is
// not found. Null means either that the window has no menu bar or that no entry has exactly this
// text.
QAction *menuItem(QWidget &window, const QString &caption)
{
    auto *menu = window.findChild<QMenuBar *>();
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// Collects the text of every label below the window, whether shown or hidden, so the checks depend
// neither on the layout nor on object names. Callers look for a whole list entry: a label holding
// the expected words plus anything else does not count.
QStringList labelTexts(QWidget &window)
{
    QStringList texts;
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    for (const QLabel *label : labels)
        texts << label->text();
    return texts;
}

// The services behind the windows: a program folder, a recording shell, and
// cues that record instead of sounding, with the sound mode off.
struct Services {
    // The body runs once all members are built, so the mode is already off before a test can hand
    // the cue to a window.
    Services() { mode.set(SoundMode::offPermanently()); }
    TempProgramFolder folder;
    RecordingShell shell;
    RecordingSoundOutput sound;
    SoundMode mode;
    // Members are built in the order they are declared, and this one is made from the three others
    // it names, so it has to stay below them.
    SoundCue cue{sound, folder.path(), mode};
};

using WindowMaker = std::function<QWidget *(Services &)>;

} // namespace

// Qt Test stores table cells by metatype, and this registers the maker function as one so that it
// can be a column. The macro must stand at global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(WindowMaker)

class TestHelpWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row, so the two names must change together. Slots without such a partner run once.
    void captionsAndBorders_data();
    void captionsAndBorders();
    void help2Links_data();
    void help2Links();
    void helpSectionAnswersEachQuestion_data();
    void helpSectionAnswersEachQuestion();
    void twoQuestionsInTurnLeaveOnlyTheSecondAnswer();
    void helpSectionMenuHidesAndCloseStartsAfresh();
    void aboutSoundsOnEveryOpening();
    void aboutMailLink();
    void licenceWindow();
    void termsOfService();
};

// Each row carries a function that makes the window instead of the window itself, because the
// Services it needs exist only inside the test body. Every row thus starts with its own folder and
// empty recordings.
void TestHelpWindows::captionsAndBorders_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The two flags are independent: About is both a tool window and fixed in size, Help2 is a
    // tool window but not fixed, and the other three are fixed but not tool windows.
    QTest::addColumn<bool>("tool");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("Help2") << WindowMaker([](Services &s) {
        return new HelpMenuWindow(s.shell, s.folder.path());
    }) << u"Help2"_s << u"Help /Options  Menu"_s
                           << true << false;
    QTest::newRow("newhelp") << WindowMaker([](Services &) {
        return new HelpSectionWindow;
    }) << u"newhelp"_s << u"Brindle Thornwick - Antivirus and Spyware Scanner -  Help Section"_s
                             << false << true;
    QTest::newRow("About") << WindowMaker([](Services &s) {
        return new AboutWindow(s.cue, s.shell);
    }) << u"About"_s << u"About  Brindle Antivirus and Antispyware"_s
                           << true << true;
    QTest::newRow("EULA") << WindowMaker([](Services &s) {
        return new LicenceAgreementWindow(s.shell, s.folder.path());
    }) << u"EULA"_s << u"Brindle Antivirus and Spyware Scanner - E.U.L.A"_s
                          << false << true;
    QTest::newRow("TOS") << WindowMaker([](Services &) { return new TermsOfServiceWindow; })
                         << u"TOS"_s << u"Brindle Live Help - Terms of Service"_s << false << true;
}

void TestHelpWindows::captionsAndBorders()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, tool);
    QFETCH(bool, fixed);
    Services services;
    // Declared after services so that it is destroyed first; the window is built on the shell or
    // cue in there and must not outlive them.
    std::unique_ptr<QWidget> window(make(services));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), brindle::test::deadlineMs()));
    QCOMPARE(window->objectName(), name);
    QCOMPARE(window->windowTitle(), caption);
    const Qt::WindowFlags flags = window->windowFlags();
    // Qt::Tool is a combination of bits (0x0b), and testFlag is true only when all of them are
    // set. An ordinary dialog (0x03) shares two of the bits and still reads as false.
    QCOMPARE(flags.testFlag(Qt::Tool), tool);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A window is fixed when its smallest and largest sizes agree in both width and height, which
    // is what setFixedSize brings about. A window fixed in one direction only counts as not fixed.
    QCOMPARE(window->minimumSize() == window->maximumSize(), fixed);
    QVERIFY(!window->isModal());
}

// Each row names one link and the one effect it may have: a signal from the window, with the
// address left empty, or an address given to the shell, with the signal left empty.
void TestHelpWindows::help2Links_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("signal"); // empty: the link opens `address`
    QTest::addColumn<QString>("address");
    QTest::newRow("forum") << u"Offical Help / Support Forums"_s << QByteArray()
                           << SupportAddresses::forumPage().toString();
    QTest::newRow("licence") << u"End  User Licence Agreement "_s
                             << QByteArray(SIGNAL(licenceRequested())) << QString();
    QTest::newRow("sounds") << u"Sounds / Audio Notification Options"_s
                            << QByteArray(SIGNAL(soundOptionsRequested())) << QString();
    QTest::newRow("about") << u"About this Program."_s << QByteArray(SIGNAL(aboutRequested()))
                           << QString();
    QTest::newRow("help section") << u"Help and Information"_s
                                  << QByteArray(SIGNAL(helpSectionRequested())) << QString();
    // The address is the file name exactly as the test writes it to disk, in lower case, so the
    // URL that is opened must carry the spelling found on disk.
    QTest::newRow("documentation")
        << u"Documentation About this Program"_s << QByteArray() << u"documentation.txt"_s;
}

void TestHelpWindows::help2Links()
{
    QFETCH(QString, caption);
    QFETCH(QByteArray, signal);
    QFETCH(QString, address);
    Services services;
    services.folder.write(u"documentation.txt"_s, "Read me\r\n"); // found without regard to case
    HelpMenuWindow window(services.shell, services.folder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    // SIGNAL() yields the text form that QSignalSpy accepts, so the same string can set up a spy
    // and be compared with the row's signal. A new signal in the table needs an entry here too, or
    // its click would go uncounted.
    const QByteArrayList signalNames{SIGNAL(licenceRequested()), SIGNAL(soundOptionsRequested()),
                                     SIGNAL(aboutRequested()), SIGNAL(helpSectionRequested())};
    // A QSignalSpy cannot be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &name : signalNames)
        spies.push_back(std::make_unique<QSignalSpy>(&window, name.constData()));

    QAbstractButton *link = buttonNamed(window, caption);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
    // All four spies are checked after the one click. In the "about" row the third must have
    // counted 1 and the others 0; in a row that opens an address the signal is empty, matches no
    // name, and all four must be 0.
    for (qsizetype i = 0; i < signalNames.size(); ++i)
        QCOMPARE(spies[size_t(i)]->count(), signalNames[i] == signal ? 1 : 0);
    if (signal.isEmpty()) {
        // A colon marks a complete URL with a scheme, which is used as it is. A bare name such as
        // documentation.txt has none and is looked up in this run's temporary folder.
        const QUrl expected = address.contains(u':')
                                  ? QUrl(address)
                                  : QUrl::fromLocalFile(services.folder.filePath(address));
        QCOMPARE(services.shell.opened, QList<QUrl>{expected});
    } else {
        QVERIFY(services.shell.opened.isEmpty());
    }
    QVERIFY(window.isVisible()); // the menu stays open beside what it opened

    // Attached only after the link has been clicked, so the count covers the Close button alone.
    QSignalSpy closing(&window, &HelpWindow::closing);
    QTest::mouseClick(buttonNamed(window, u"Close"_s), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 1);
}

// The answers are compared character for character, so any change to spacing or spelling in the
// window has to be made here as well.
void TestHelpWindows::helpSectionAnswersEachQuestion_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::newRow("tools") << u"- What tools are included in this program?"_s
                           << u"Q: What tools are included in this program? Answer: Antivirus and "
                              "Spyware scanner, Active Process Scanner, Network Monitoring tool, "
                              "System Information, Live Help chat Client, Folder Setting "
                              "Tool,and a Memory Information Tool"_s;
    QTest::newRow("live help") << u"- Why can't I connect to the live help?"_s
                               << u"Q: Why can't I connect to the live help? Answer: Your firewall "
                                  "may be  disallowing the connection, check your firewall "
                                  "setting to allow the Thornwick program."_s;
    QTest::newRow("real time") << u"- Is there real time scanning?"_s
                               << u"Q: Is there real time scanning? Answer: Yes and No. The active "
                                  "process scanner has real time scanning that can be enabled or "
                                  "disabled on start up of the program, but there is currently no "
                                  "rela time scanning for the antivirus and antispyware program. "
                                  "This is being looekd into for the next version."_s;
    // The question repeated in the answer is worded differently from the link, as it is in the
    // "scanner" row. The expected answer therefore can't be put together from the caption and is
    // written out in full.
    QTest::newRow("old tools") << u"- Where did all the tools go from the last version? (2.0)"_s
                               << u"Q: Where did all the tools go that were included in the last "
                                  "version 2.0? Answer: They are still included in this version "
                                  "but you can find them by clicking on the tools button on the "
                                  "main menu of the Antivirus and Antispyware program."_s;
    QTest::newRow("scanner") << u"- How do I use the AntiVirus Scanner?"_s
                             << u"Q: How do I use the antivirus? Answer: Step1: Click on the Start "
                                "Scan button to scan. Suspicious  files such as viruses and "
                                "spyware will go in the search results table. Step2: Click on one "
                                "of the results to proceed to delete mode."_s;
}

void TestHelpWindows::helpSectionAnswersEachQuestion()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    HelpSectionWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    QVERIFY(labelTexts(window).contains(u"Help: click on a question to get information."_s));
    auto *box = window.findChild<QPlainTextEdit *>(u"answerBox"_s);
    // The box must start out empty, otherwise the comparison after the click would not prove that
    // the click filled it.
    QVERIFY(box && box->isReadOnly() && box->toPlainText().isEmpty());
    QAbstractButton *link = buttonNamed(window, question);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(box->toPlainText(), answer);
}

// Guards against answers piling up: the second click has to replace the text, not add to it. The
// pair is chosen so that "real time" occurs in the first answer and nowhere in the second.
void TestHelpWindows::twoQuestionsInTurnLeaveOnlyTheSecondAnswer()
{
    HelpSectionWindow window;
    window.show();
    auto *box = window.findChild<QPlainTextEdit *>(u"answerBox"_s);
    QTest::mouseClick(buttonNamed(window, u"- Is there real time scanning?"_s), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(window, u"- Why can't I connect to the live help?"_s),
                      Qt::LeftButton);
    QVERIFY(box->toPlainText().startsWith(u"Q: Why can't I connect to the live help?"_s));
    QVERIFY(!box->toPlainText().contains(u"real time"_s));
    // Appended text would start a new block and give 2 here, so a count of 1 also rules out an
    // empty line left over from the first answer.
    QCOMPARE(box->document()->blockCount(), 1);
}

// The menu's Close and the window's own close differ. The menu entry only hides, with no closing
// signal and the answer kept; a real close sends the signal once, and the next opening shows an
// empty box. The steps build on each other, since the answer from the first click is what must
// survive the hiding.
void TestHelpWindows::helpSectionMenuHidesAndCloseStartsAfresh()
{
    HelpSectionWindow window;
    window.show();
    QSignalSpy closing(&window, &HelpWindow::closing);
    auto *box = window.findChild<QPlainTextEdit *>(u"answerBox"_s);
    QTest::mouseClick(buttonNamed(window, u"- Is there real time scanning?"_s), Qt::LeftButton);
    QAction *close = menuItem(window, u"Close"_s);
    QVERIFY(close);
    close->trigger();
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 0);
    window.show();
    QVERIFY(!box->toPlainText().isEmpty()); // hidden, not closed: the answer is still there
    window.close();
    QCOMPARE(closing.count(), 1);
    window.show();
    // Looked at only after the window is shown again, so the box may be emptied either on closing
    // or on reopening.
    QVERIFY(box->toPlainText().isEmpty());
}

void TestHelpWindows::aboutSoundsOnEveryOpening()
{
    Services services; // the sound mode is off: this cue plays regardless
    // The sound is tied to the window going from hidden to shown. The record therefore grows from
    // one entry to two only after Close and another show(), while show() and raise() on the open
    // window leave it at one.
    AboutWindow window(services.cue, services.shell);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    QCOMPARE(services.sound.played, QStringList{u"sysmessage.WAV"_s});
    window.show(); // asked again while open: no new opening
    window.raise();
    QCOMPARE(services.sound.played.size(), 1);

    QTest::mouseClick(buttonNamed(window, u"Close"_s), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    window.show();
    // The extra parentheses keep the comma between the two names from being read as a separator of
    // macro arguments; the one-entry list above needs none.
    QCOMPARE(services.sound.played, (QStringList{u"sysmessage.WAV"_s, u"sysmessage.WAV"_s}));

    const QStringList texts = labelTexts(window);
    // The entries are whole label texts, so the trailing spaces belong to them. The message of a
    // failed check is the text that was not found.
    for (const QString &expected :
         {u"Brindle Antivirus and Antispyware "_s, u"Version: 3.3.1"_s,
          u"The author of this program takes no reponsiblity for any usage of this program."_s,
          u"Comments and Questions can be emailed to "_s})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
}

void TestHelpWindows::aboutMailLink()
{
    Services services;
    AboutWindow window(services.cue, services.shell);
    window.show();
    // The link's caption is the mail address itself, so the same value finds the button and,
    // behind mailto:, forms the expected URL.
    QAbstractButton *mail = buttonNamed(window, SupportAddresses::makerMail());
    QVERIFY(mail);
    QTest::mouseClick(mail, Qt::LeftButton);
    QCOMPARE(services.shell.opened,
             QList<QUrl>{QUrl(u"mailto:"_s + SupportAddresses::makerMail())});
    QVERIFY(window.isVisible());
}

// Covers the agreement text, the tips, the documentation link and both ways out. The menu entry
// hides the window without the closing signal, and the button at the end closes it with exactly
// one.
void TestHelpWindows::licenceWindow()
{
    Services services;
    services.folder.write(u"Documentation.txt"_s, "Read me\r\n");
    LicenceAgreementWindow window(services.shell, services.folder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    auto *agreement = window.findChild<QPlainTextEdit *>(u"txtLicence"_s);
    QVERIFY(agreement && agreement->isReadOnly());
    QVERIFY(agreement->toPlainText().contains(u"END USER LICENCE AGREEMENT"_s));
    QCOMPARE(agreement->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    const QStringList texts = labelTexts(window);
    for (const QString &expected :
         {u"Tip: If you would like to turn off the sounds, follow the instructions below."_s,
          u"On the main antivirus screen click on \"Help / Options\""_s,
          u"From the menu that appears click on \"Sounds / Audio Notification Options\""_s,
          u"From the sound options menu, click on whether you want to diable sounds temporaily, "
          "or permanently. You can also turn the sounds back on here as well."_s})
        QVERIFY2(texts.contains(expected), qPrintable(expected));

    QTest::mouseClick(buttonNamed(window, u"For documentation about this program click here"_s),
                      Qt::LeftButton);
    // Comparing the whole list shows that the click opened this file once and that nothing was
    // opened while the window was being shown.
    QCOMPARE(services.shell.opened,
             QList<QUrl>{QUrl::fromLocalFile(services.folder.filePath(u"Documentation.txt"_s))});

    QSignalSpy closing(&window, &HelpWindow::closing);
    menuItem(window, u"Close EULA"_s)->trigger();
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 0);
    // Shown again because the menu entry has just hidden it; the button has to act on a visible
    // window for the second half of the check.
    window.show();
    QTest::mouseClick(buttonNamed(window, u"Click here to close E.U.L.A"_s), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 1);
}

// The whole text is compared, including its double space, so a new wording must be entered here
// too.
void TestHelpWindows::termsOfService()
{
    TermsOfServiceWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, brindle::test::deadlineMs()));
    auto *terms = window.findChild<QPlainTextEdit *>(u"txtTerms"_s);
    QVERIFY(terms && terms->isReadOnly());
    QCOMPARE(terms->toPlainText(),
             u"While Dunmarrow takes no responsibility for any usage for this program, by joining "
             "this  chat you are agreeing that you are at or above the age of thirteen (13) . "
             "Please refrain from using unnecessary language. Thank you."_s);
    QTest::mouseClick(buttonNamed(window, u"OK"_s), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// Supplies a main() with a QApplication, which widgets require. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHelpWindows)
#include "tst_help_windows.moc"
