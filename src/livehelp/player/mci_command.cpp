/*
 * Takes a command string apart and quotes words for one. parse first cuts the whole text into
 * words, then assigns them by position: verb, device, arguments. readQuoted and mciQuoted must
 * agree on doubling quotation marks, or a quoted path would not read back unchanged.
 */
#include "livehelp/player/mci_command.h"

#include "livehelp/player/mci_error.h"

namespace brindle {

namespace {

constexpr QChar kQuote = u'"';

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Reads the quoted word that starts at `pos` (on its opening quote); false
// when the closing quote is missing.
bool readQuoted(const QString &text, qsizetype &pos, QString &word)
{
    // The loop starts past the opening quote. For "a""b" in its quotes, the doubled pair adds one
    // mark and the word becomes a"b; on success pos is left just behind the closing quote.
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != kQuote) {
            word.append(text[pos]);
        } else if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
            word.append(kQuote);
            ++pos;
        } else {
            ++pos;
            return true;
        }
    }
    return false;
}

} // namespace

MciCommand MciCommand::parse(const QString &text)
{
    MciCommand command;
    QStringList words;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (isBlank(text[pos])) {
            ++pos;
            continue;
        }
        QString word;
        if (text[pos] == kQuote) {
            if (!readQuoted(text, pos, word)) {
                command.error = mci::NoClosingQuote;
                return command;
            }
        } else {
            // A quotation mark inside an unquoted word is an ordinary character, because quoting
            // is recognised only at a word's start.
            while (pos < text.size() && !isBlank(text[pos]))
                word.append(text[pos++]);
        }
        words.append(word);
    }
    if (words.isEmpty()) {
        command.error = mci::UnrecognizedCommand;
        return command;
    }
    command.verb = words.takeFirst().toLower();
    // An empty quoted word counts as a word in the list, so an empty device name has to be tested
    // for separately.
    if (words.isEmpty() || words.first().isEmpty()) {
        command.error = mci::MissingDeviceName;
        return command;
    }
    command.device = words.takeFirst();
    command.arguments = words;
    return command;
}

QString mciQuoted(const QString &word)
{
    QString doubled = word;
    doubled.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + doubled + kQuote;
}

} // namespace brindle
