#include "firewall/firewall_helper.h"

#include "firewall/firewall_helper_protocol.h"
#include "firewall/firewall_texts.h"
#include "firewall/socket_pair_process.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <cerrno>
#include <cstring>
#include <utility>

namespace brindle {

namespace protocol = firewall_helper_protocol;
using namespace firewall_texts;

namespace {

constexpr auto kHelperName = "brindle-firewall-helper";
// pkexec's exit status when the user dismissed the password dialog.
constexpr int kAuthenticationDismissed = 126;
// pkexec's exit status when the user is not allowed, or it failed otherwise.
constexpr int kNotAuthorized = 127;
// How long closing waits for the helper, which exits as soon as its input ends.
constexpr int kExitWaitMs = 2000;

TcpTable::Deletion deletionFor(const protocol::AnswerLine &answer)
{
    using Outcome = TcpTable::Deletion::Outcome;
    const QString reason = QString::fromStdString(answer.reason);
    switch (answer.answer) {
    case protocol::Answer::Ended:
        return {Outcome::Deleted, {}};
    case protocol::Answer::Gone:
        return {Outcome::Gone, {}};
    case protocol::Answer::Refused:
        return {Outcome::Refused, reason};
    case protocol::Answer::Held: // not an answer to a request: takeAnswer refuses it
    case protocol::Answer::Malformed:
        break;
    }
    return {Outcome::Refused, helperRejectedRequest(reason)};
}

} // namespace

FirewallHelperCommand FirewallHelperCommand::find(const QString &executableFolder)
{
    const QDir folder(executableFolder);
    const QString candidates[] = {
        folder.filePath(QLatin1String(kHelperName)),                          // a build tree
        folder.filePath(QStringLiteral(BRINDLE_FIREWALL_HELPER_FROM_BINDIR)), // an installed copy
    };
    // Kept when neither candidate is a file; start() checks that the path exists before it
    // launches anything.
    QString helper = QStringLiteral(BRINDLE_FIREWALL_HELPER_INSTALLED);
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            // pkexec matches the policy by the clean absolute path.
            helper = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
            break;
        }
    }
    return {helper, {QStringLiteral("pkexec")}};
}

FirewallHelper::FirewallHelper(FirewallHelperCommand command, QObject *parent)
    : QObject(parent), m_command(std::move(command))
{
}

FirewallHelper::~FirewallHelper()
{
    // Has to run before QObject deletes the child process, so that the helper can still exit by
    // the end of its input. This may block for the waits in stopProcess().
    stopProcess();
}

void FirewallHelper::allowAgain()
{
    // Other states stay: going to Stopped while a process runs would let the next end() start a
    // second one over m_process.
    if (m_state == State::Unavailable)
        m_state = State::Stopped;
}

void FirewallHelper::end(const QList<TcpRow> &rows, const AddressSpanSet &blacklisted)
{
    if (blacklisted.size() > protocol::kMaxSpans) {
        Q_EMIT answered(
            QList<TcpTable::Deletion>(rows.size(), {TcpTable::Deletion::Outcome::Refused,
                                                    helperSpanLimit(protocol::kMaxSpans)}));
        return;
    }
    m_batch = rows;
    m_batchSpans = blacklisted;
    m_answers.clear();
    switch (m_state) {
    case State::Ready:
        sendBatch();
        break;
    case State::Stopped:
        start(); // the batch goes out when the helper greets
        break;
    case State::Starting:
        break;
    case State::Unavailable:
        fail({});
        break;
    }
}

void FirewallHelper::start()
{
    const QFileInfo helper(m_command.helper);
    if (!helper.isFile() || !helper.isExecutable()) {
        fail(helperMissing(m_command.helper));
        return;
    }
    QStringList arguments = m_command.launcher;
    arguments.append(helper.absoluteFilePath());
    const QString program = arguments.takeFirst();

    m_state = State::Starting;
    m_held = {};
    m_awaitingHeld = false;
    m_process = new QProcess(this);
    connect(m_process, &QProcess::finished, this, &FirewallHelper::processFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processFailedToStart();
    });
    QProcess *process = m_process;
    QLocalSocket *channel = startOverSocketPair(*process, program, arguments);
    if (!channel) {
        fail(helperStopped(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    if (m_process != process)
        return; // it failed to start, and that was told
    m_channel = channel;
    connect(m_channel, &QLocalSocket::readyRead, this, &FirewallHelper::readOutput);
}

void FirewallHelper::sendBatch()
{
    QByteArray lines;
    if (m_batchSpans != m_held) {
        lines += QByteArray::fromStdString(protocol::listLine(m_batchSpans.size())) + '\n';
        for (const AddressSpanSet::Span &span : m_batchSpans.spans())
            lines += QByteArray::fromStdString(protocol::spanLine(span)) + '\n';
        m_awaitingHeld = true;
    }
    for (const TcpRow &row : std::as_const(m_batch))
        lines += QByteArray::fromStdString(protocol::requestLine(row.socket)) + '\n';
    m_channel->write(lines);
}

void FirewallHelper::readOutput()
{
    while (m_channel && m_channel->canReadLine()) {
        QByteArray line = m_channel->readLine(qint64(protocol::kMaxLineLength) + 2);
        if (!line.endsWith('\n')) {
            fail(helperMisbehaved());
            return;
        }
        line.chop(1);
        takeLine(line);
    }
    if (m_channel && m_channel->bytesAvailable() > qint64(protocol::kMaxLineLength))
        fail(helperMisbehaved());
}

void FirewallHelper::takeLine(const QByteArray &line)
{
    if (m_state == State::Starting) {
        if (line.toStdString() != protocol::kGreeting) {
            fail(helperMisbehaved());
            return;
        }
        m_state = State::Ready;
        if (!m_batch.isEmpty())
            sendBatch();
        return;
    }
    if (m_state == State::Ready && m_awaitingHeld)
        takeHeld(line);
    else if (m_state == State::Ready)
        takeAnswer(line);
}

void FirewallHelper::takeHeld(const QByteArray &line)
{
    const auto answer = protocol::parseAnswer(line.toStdString());
    if (answer && answer->answer == protocol::Answer::Malformed) {
        fail(helperRejectedRequest(QString::fromStdString(answer->reason)));
        return;
    }
    if (!answer || answer->answer != protocol::Answer::Held ||
        answer->count != m_batchSpans.size()) {
        fail(helperMisbehaved());
        return;
    }
    m_held = m_batchSpans;
    m_awaitingHeld = false;
}

void FirewallHelper::takeAnswer(const QByteArray &line)
{
    const auto answer = protocol::parseAnswer(line.toStdString());
    if (!answer || answer->answer == protocol::Answer::Held || m_answers.size() >= m_batch.size()) {
        fail(helperMisbehaved());
        return;
    }
    m_answers.append(deletionFor(*answer));
    if (m_answers.size() == m_batch.size()) {
        m_batch.clear();
        Q_EMIT answered(std::exchange(m_answers, {}));
    }
}

void FirewallHelper::processFinished(int exitCode, QProcess::ExitStatus status)
{
    // What the helper wrote before it ended counts, though the socket may
    // not have told us of it yet; it may make the helper fail first.
    while (m_channel && m_channel->waitForReadyRead(0)) {
    }
    if (!m_process)
        return;
    closeChannel();
    const State state = std::exchange(m_state, State::Stopped);
    const QString errorLine = firstErrorLine();
    m_process->deleteLater();
    m_process = nullptr;
    if (state == State::Starting) {
        if (status == QProcess::NormalExit && exitCode == kAuthenticationDismissed)
            fail(helperPasswordNotGiven());
        else if (status == QProcess::NormalExit && exitCode == kNotAuthorized)
            fail(helperNotAllowed(errorLine));
        else
            fail(helperStopped(errorLine));
    } else if (state == State::Ready && !m_batch.isEmpty()) {
        fail(helperStopped(errorLine));
    }
    // A helper that ended between batches is started again for the next one.
}

void FirewallHelper::processFailedToStart()
{
    const QString reason = launcherNotStarted(m_process->program());
    closeChannel();
    m_state = State::Stopped;
    m_process->deleteLater();
    m_process = nullptr;
    fail(reason);
}

void FirewallHelper::fail(const QString &reason)
{
    const bool newFailure = m_state != State::Unavailable;
    // Must come before the state changes: stopProcess() kills a process only if it still finds
    // Starting.
    stopProcess();
    m_state = State::Unavailable;
    if (newFailure && !reason.isEmpty())
        Q_EMIT failed(reason);
    if (m_batch.isEmpty())
        return;
    // What the helper answered before it failed stands; the rest was not ended.
    QList<TcpTable::Deletion> outcomes = std::exchange(m_answers, {});
    // Fills up to one outcome per row: with three rows and one answer, that answer stays first and
    // two NotPermitted follow.
    outcomes.resize(m_batch.size(), {TcpTable::Deletion::Outcome::NotPermitted, reason});
    m_batch.clear();
    Q_EMIT answered(outcomes);
}

void FirewallHelper::closeChannel()
{
    if (!m_channel)
        return;
    QLocalSocket *channel = std::exchange(m_channel, nullptr);
    channel->disconnect(this);
    channel->abort();
    channel->deleteLater();
}

void FirewallHelper::stopProcess()
{
    // The helper runs as root and cannot be signalled by us: the end of its
    // socket tells it to exit.
    closeChannel();
    if (!m_process)
        return;
    QProcess *process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        // A launcher still asking for the password is ours to stop.
        if (m_state == State::Starting)
            process->kill();
        if (!process->waitForFinished(kExitWaitMs)) {
            process->kill();
            process->waitForFinished(kExitWaitMs);
        }
    }
    process->deleteLater();
}

QString FirewallHelper::firstErrorLine()
{
    // pkexec says what went wrong first and adds a remark after it.
    const QList<QByteArray> lines = m_process->readAllStandardError().trimmed().split('\n');
    // Splitting empty output still gives one empty item, so constFirst() is valid.
    return QString::fromLocal8Bit(lines.constFirst().trimmed()).left(200);
}

} // namespace brindle
