// libFuzzer target for the MCI command interpreter: any command strings, one
// per line, are answered without a crash; the music output is only told to
// play or hold a song that is loaded, and nothing stays loaded once the
// interpreter is gone. A path put into a command with mciQuoted() always reads
// back as that one word.

#include "livehelp/player/mci_command.h"
#include "livehelp/player/mci_error.h"
#include "livehelp/player/mci_interpreter.h"
#include "platform/music_output.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// A music output that checks how it is used. The load answer is taken from
// the input, so the error paths are reached as well as the good one.
class CheckingMusicOutput : public brindle::MusicOutput {
public:
    explicit CheckingMusicOutput(std::uint8_t answers) : m_answers(answers) {}

    LoadResult load(const QString &filePath) override
    {
        if (filePath.isEmpty())
            std::abort(); // the interpreter refuses a missing device name
        const auto result = LoadResult(m_answers % 4);
        m_answers = std::uint8_t((m_answers >> 2) | (m_answers << 6));
        m_loaded = result == LoadResult::Loaded;
        return result;
    }
    void play() override { requireLoaded(); }
    void playFrom(qint64 milliseconds) override
    {
        requireLoaded();
        if (milliseconds < 0)
            std::abort();
    }
    void pause() override { requireLoaded(); }
    void unload() override
    {
        requireLoaded();
        m_loaded = false;
    }

    bool loaded() const { return m_loaded; }

private:
    void requireLoaded() const
    {
        if (!m_loaded)
            std::abort();
    }

    std::uint8_t m_answers;
    bool m_loaded = false;
};

void checkQuoting(const QString &word)
{
    if (word.isEmpty())
        return;
    const brindle::MciCommand command = brindle::MciCommand::parse(
        QStringLiteral("open ") + brindle::mciQuoted(word) + QStringLiteral(" alias MP3Play"));
    if (command.error != brindle::mci::NoError || command.device != word ||
        command.arguments != QStringList{QStringLiteral("alias"), QStringLiteral("MP3Play")})
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    CheckingMusicOutput output(data[0]);
    {
        brindle::MciInterpreter interpreter(output);
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const int answer = interpreter.sendString(line);
            if (answer != brindle::mci::NoError && brindle::mci::errorText(answer).isEmpty())
                std::abort(); // every answer has a text to show
            if (interpreter.openDevice().isEmpty() == output.loaded())
                std::abort(); // an open device and a loaded song go together
            checkQuoting(line);
        }
    }
    if (output.loaded())
        std::abort();
    return 0;
}
