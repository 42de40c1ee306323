/*
 * Turns the updater's signals into text for its log and into signals for the status box, the sound
 * and the warning. The constructor wires each updater signal to a log line or a handler; setLog()
 * and appendLog() change m_log and announce the whole text through logChanged. The cue, status
 * line and warning go out as signals of this class, and reach the user once speakThrough() has
 * connected them. The narrator only listens: it takes the updater as const and never steers it.
 */
#include "update/update_narrator.h"

#include "core/sound_cue.h"
#include "core/status_box.h"
#include "platform/prompts.h"

#include <QTimer>

namespace brindle {

namespace {

// The texts from here to kCaption are not passed through tr(), unlike the failure messages below,
// so a translation does not change them.
const QString kConnecting = QStringLiteral("Connecting to Update Service.");
const QString kBeginning = QStringLiteral("Beginning Updates...");
const QString kAddressStarted = QStringLiteral("Downloading Latest Live Help Server IP address...");
// Repeats the start line in full because the log is only added to: the finished step appears as a
// second line below the first.
const QString kAddressDone =
    QStringLiteral("Downloading Latest Live Help Server IP address...  DONE!");
const QString kDatabaseStarted =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates...");
const QString kDatabaseDone =
    QStringLiteral("Downloading Latest Antivirus / Antispyware Defininition Updates... DONE!");
const QString kRestart =
    QStringLiteral("Please restart the program for the updates to take affect.");
const QString kStatusBoxInstalled =
    QStringLiteral("Updated database downloaded and installed! Please restart the program  for "
                   "updates to take affect.");
const QString kCaption = QStringLiteral("Brindle Antivirus and Antispyware - Updater");

} // namespace

UpdateNarrator::UpdateNarrator(const DefinitionUpdater &updater, QObject *parent) : QObject(parent)
{
    connect(&updater, &DefinitionUpdater::stepReached, this, &UpdateNarrator::onStep);
    connect(&updater, &DefinitionUpdater::alreadyRunning, this, [this] {
        appendLog(tr("An update is already running. Please wait until it has finished."));
    });
    connect(&updater, &DefinitionUpdater::serverNotSet, this, &UpdateNarrator::onServerNotSet);
    connect(&updater, &DefinitionUpdater::unverified, this, [this](const QString &keyPath) {
        appendLog(tr("The database is not verified: no update key is set in %1.").arg(keyPath));
    });
    connect(&updater, &DefinitionUpdater::keyRefused, this,
            [this](const QString &keyPath, const QString &problem) {
                // Both values go into one arg() call, which fills the places in a single pass.
                // With chained calls, a "%2" inside the path would be taken for a place to fill.
                appendLog(tr("The definition update was refused: the update key in %1 is not a "
                             "minisign public key (%2). Your current definitions were kept.")
                              .arg(keyPath, problem));
            });
    connect(&updater, &DefinitionUpdater::keyUnreadable, this,
            [this](const QString &keyPath, const QString &problem) {
                appendLog(tr("The definition update was refused: the update key file %1 cannot be "
                             "read (%2). Your current definitions were kept.")
                              .arg(keyPath, problem));
            });
    connect(&updater, &DefinitionUpdater::addressFailed, this, [this](const QString &reason) {
        appendLog(tr("The Live Help server address was not updated: %1.").arg(reason));
    });
    // The one failure here that is shown as a warning and adds no line to the log.
    connect(&updater, &DefinitionUpdater::remoteFileNotFound, this,
            [this] { Q_EMIT warning(kCaption, QStringLiteral("Remote file not found")); });
    connect(&updater, &DefinitionUpdater::signatureVerified, this,
            [this](const QString &keyId, const QString &trustedComment) {
                // The trusted comment is text from outside, so it shares one arg() call with the
                // key id and a "%1" in it stays as it is.
                appendLog(tr("The database's signature is good (key id %1). Trusted comment: %2")
                              .arg(keyId, trustedComment));
            });
    connect(&updater, &DefinitionUpdater::setVerified, this,
            [this](const QString &keyId, qint64 serial, const QString &trustedComment) {
                // The number needs its own arg() and goes first, taking %1 as the lowest place
                // left. The two strings then fill %2 and %3 together, so nothing inside the
                // trusted comment is replaced.
                appendLog(tr("The signed set's manifest is good (set %1, key id %2). Trusted "
                             "comment: %3")
                              .arg(serial)
                              .arg(keyId, trustedComment));
            });
    connect(&updater, &DefinitionUpdater::definitionsUpToDate, this, [this](qint64 serial) {
        appendLog(tr("Your definitions are up to date (set %1).").arg(serial));
    });
    connect(&updater, &DefinitionUpdater::definitionsOld, this, [this](qint64 days) {
        appendLog(tr("The update server's newest definitions are %1 days old.").arg(days));
    });
    connect(&updater, &DefinitionUpdater::databaseRefused, this, [this](const QString &reason) {
        appendLog(tr("The downloaded database was refused: %1. Your current definitions were "
                     "kept.")
                      .arg(reason));
    });
    connect(&updater, &DefinitionUpdater::databaseFailed, this, [this](const QString &reason) {
        appendLog(tr("The definition update failed: %1. Your current definitions were kept.")
                      .arg(reason));
    });
    connect(&updater, &DefinitionUpdater::databaseInstalled, this, &UpdateNarrator::onInstalled);
    // The log goes with the window.
    connect(&updater, &DefinitionUpdater::closed, this, [this] { setLog(QString()); });
}

// Meant to be called once: a second call would connect everything again, and each line, sound and
// warning would come twice. The lambdas keep references, so the three objects must live as long as
// this narrator can still emit.
void UpdateNarrator::speakThrough(StatusBox &scanStatusBox, SoundCue &soundCue, Prompts &prompts)
{
    connect(this, &UpdateNarrator::statusLine, this,
            [&scanStatusBox](const QString &line) { scanStatusBox.append(line); });
    connect(this, &UpdateNarrator::cue, this,
            [&soundCue](const QString &fileName) { soundCue.playGated(fileName); });
    connect(this, &UpdateNarrator::warning, this,
            [this, &prompts](const QString &caption, const QString &text) {
                // Shown after the event that brought it has returned: a message
                // box waits for the user, and the other download goes on meanwhile.
                QTimer::singleShot(0, this, [&prompts, caption, text] {
                    prompts.inform(caption, text, Prompts::Icon::Warning);
                });
            });
}

void UpdateNarrator::setLog(const QString &text)
{
    // Replaces the whole log: used to begin a new run and to empty the log on closing.
    m_log = text;
    Q_EMIT logChanged(m_log);
}

void UpdateNarrator::appendLog(const QString &line)
{
    // The line end goes in front of the new line, so the log does not finish with an empty line.
    m_log += u"\r\n" + line;
    Q_EMIT logChanged(m_log);
}

void UpdateNarrator::onStep(UpdateStep step)
{
    switch (step) {
    case UpdateStep::Connecting:
        // A new run starts the log afresh, while the later steps add to it.
        setLog(kConnecting);
        return;
    case UpdateStep::Beginning:
        appendLog(kBeginning);
        return;
    case UpdateStep::AddressDownload:
        appendLog(kAddressStarted);
        return;
    case UpdateStep::AddressSent:
        appendLog(kAddressDone);
        return;
    case UpdateStep::DatabaseDownload:
        appendLog(kDatabaseStarted);
        return;
    }
}

void UpdateNarrator::onServerNotSet(const QString &stored, const QString &settingPath)
{
    // An empty value means that nobody has set a server yet, so the text explains how to.
    // Otherwise the value is quoted back, so that the user can see what is wrong with it.
    if (stored.isEmpty())
        appendLog(tr("No update server is set, so nothing can be downloaded. Write the address of "
                     "your update server, such as \"http://updates.example.org/brindle\", into "
                     "the file %1.")
                      .arg(settingPath));
    else
        appendLog(tr("The update server \"%1\" in the file %2 is not an http or https address, "
                     "so nothing can be downloaded.")
                      .arg(stored, settingPath));
}

void UpdateNarrator::onInstalled()
{
    // Runs on databaseInstalled, and is the only place that logs the database's "DONE!" line;
    // onStep() logs just its start.
    appendLog(kDatabaseDone);
    appendLog(kRestart);
    Q_EMIT cue(QStringLiteral("databasedlok.WAV"));
    Q_EMIT statusLine(kStatusBoxInstalled);
}

} // namespace brindle
