// Shows each help window and the player's frame, and saves a picture of each
// into the folder given as the argument, for a person to look at:
//   preview_windows /tmp/shots
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "livehelp/player/mp3_player.h"
#include "livehelp/player/windows/mp3_player_frame.h"
#include "support/recording_music_output.h"
#include "support/recording_shell.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "ui/help/windows/about_window.h"
#include "ui/help/windows/help_menu_window.h"
#include "ui/help/windows/help_section_window.h"
#include "ui/help/windows/licence_agreement_window.h"
#include "ui/help/windows/terms_of_service_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

using namespace brindle;
using namespace Qt::StringLiterals;

namespace {

void save(QWidget &window, const QString &folder, const QString &name)
{
    window.show();
    QApplication::processEvents();
    window.grab().save(QDir(folder).filePath(name + u".png"_s));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    test::RecordingShell shell;
    test::RecordingSoundOutput sound;
    SoundMode mode;
    SoundCue cue(sound, folder, mode);

    HelpMenuWindow help2(shell, folder);
    save(help2, folder, u"Help2"_s);
    HelpSectionWindow newhelp;
    newhelp.findChild<QAbstractButton *>(u"question3"_s)->click();
    save(newhelp, folder, u"newhelp"_s);
    AboutWindow about(cue, shell);
    save(about, folder, u"About"_s);
    LicenceAgreementWindow eula(shell, folder);
    save(eula, folder, u"EULA"_s);
    TermsOfServiceWindow tos;
    save(tos, folder, u"TOS"_s);

    // The player's frame in a stand-in for the chat window, before and after
    // a song with a long path is opened and paused.
    test::RecordingMusicOutput music;
    test::ScriptedPrompts prompts;
    Mp3Player player(music, prompts);
    QWidget host;
    host.setStyleSheet(u"background: white;"_s);
    auto *column = new QVBoxLayout(&host);
    column->addWidget(new Mp3PlayerFrame(player, &host));
    host.setFixedWidth(330);
    save(host, folder, u"player-no-song"_s);
    prompts.fileAnswers.enqueue(
        u"/home/ann/My Music/Summer Collection 2008/07 - A Long Song Title.mp3"_s);
    player.openSong();
    player.togglePause();
    save(host, folder, u"player-paused"_s);
    return 0;
}
