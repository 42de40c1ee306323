// Draws the chat window connected to a server with a few lines of every
// colour, the nickname window and the chat options, and saves each as a PNG
// in the folder given as the first argument, for people to look at.
#include "chat_relay.h"
#include "client_rig.h"
#include "window_rig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using brindle::ChatLoginFields;
using brindle::ChatRelay;
using brindle::test::ClientRig;
using brindle::test::WindowRig;

namespace {

// The wait runs the event loop so that pending layout and painting are finished before the picture
// is taken. The file format follows from the name's .png ending, and false means the file could
// not be written.
bool save(QWidget *widget, const QString &folder, const QString &name)
{
    QTest::qWait(150);
    return widget->grab().save(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    ChatRelay relay;
    // Port 0 lets the system pick a free port, so relay.port() has the real number only after this
    // call.
    relay.listen(QHostAddress::LocalHost, 0);
    WindowRig rig;
    brindle::ChatWindow *window = rig.make();
    window->open();
    window->findChild<QLineEdit *>(u"txtServer"_s)->setText(u"127.0.0.1"_s);
    window->findChild<QLineEdit *>(u"txtPort"_s)->setText(QString::number(relay.port()));
    window->findChild<QLineEdit *>(u"txtNickname"_s)->setText(u"Bob"_s);
    window->findChild<QAbstractButton *>(u"cmdConnect"_s)->click();

    ClientRig ann;
    ClientRig carl;
    ChatLoginFields annFields{u"127.0.0.1"_s, QString::number(relay.port()), u"Ann (support)"_s};
    ChatLoginFields carlFields{u"127.0.0.1"_s, QString::number(relay.port()), u"carl"_s};
    // Each wait lets the event loop carry the network traffic before the next step. Without them
    // the joins and messages could reach the window in another order, or after the picture.
    QTest::qWait(200);
    ann.client.connectToServer(annFields);
    QTest::qWait(200);
    carl.client.connectToServer(carlFields);
    QTest::qWait(200);
    ann.client.send(u"Hello Bob, how can I help you today?"_s);
    QTest::qWait(100);
    window->findChild<QPlainTextEdit *>(u"txtMsg"_s)->setPlainText(u"My scan found a file"_s);
    window->findChild<QAbstractButton *>(u"cmdSend"_s)->click();
    QTest::qWait(100);
    ann.client.send(u"Tick it in the report and press Delete."_s);
    QTest::qWait(100);
    carl.client.disconnectFromServer();
    QTest::qWait(200);
    // Left unsent on purpose, so that the picture shows text in the input box.
    window->findChild<QPlainTextEdit *>(u"txtMsg"_s)->setPlainText(u"Thanks!"_s);

    bool saved = save(window, folder, u"chat_window.png"_s);
    window->findChild<QAbstractButton *>(u"Command9"_s)->click();
    if (QWidget *nickname = window->findChild<QWidget *>(u"frmNickname"_s))
        saved = save(nickname, folder, u"nickname_window.png"_s) && saved;
    window->findChild<QAbstractButton *>(u"Label4"_s)->click();
    if (QWidget *options = window->findChild<QWidget *>(u"colorfont"_s))
        saved = save(options, folder, u"chat_options.png"_s) && saved;
    // The exit code is 1 as soon as one of the attempted pictures could not be saved.
    return saved ? 0 : 1;
}
