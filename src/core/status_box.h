#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace brindle {

// The text of one status box: its header lines (those a reset or a clear put
// there) and the lines appended after them, each joined to the text before it
// by CR LF. A view binds a read-only text widget to it through the signals.
//
// A box keeps its header lines and its last kScrollback appended lines, so
// that a program left running for weeks does not grow: once more lines than
// that have come, the oldest go, kTrimBatch at a time, and the line right
// after the header says how many went (trimmedLine). The text, and so the
// saved status log, is what the box shows.
class StatusBox : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kScrollback = 5000;
    static constexpr qsizetype kTrimBatch = 100;

    static QString header(); // "++----STATUS BOX----++"
    // The line that stands for the `count` oldest lines that went.
    static QString trimmedLine(qint64 count);

    explicit StatusBox(QObject *parent = nullptr); // starts holding header()

    void reset();                              // text becomes header()
    void append(const QString &line);          // text += CR LF + line; caret stays
    void appendAndScroll(const QString &line); // as Append, then caret to the end
    void clearToFirewallHeader();              // text becomes "" CR LF "+--STATUS BOX --+"
    // Adds text right after the last character, with no line end before it;
    // the firewall's disconnection lines carry their line end at the end.
    void appendText(const QString &text);
    QString text() const; // lines joined by CR LF

    // The header lines, the appended lines the box holds now, and how many
    // went before them.
    qsizetype headerLineCount() const { return m_header.size(); }
    qsizetype lineCount() const { return m_lines.size(); }
    qint64 trimmedCount() const { return m_trimmed; }

Q_SIGNALS:
    void textReset(const QString &text);
    void lineAppended(const QString &line, bool scrollToEnd);
    // appendText: text continues the last line; each CR LF in it starts a new
    // one. With no receiver for it, appendText emits textReset instead.
    void textAppended(const QString &text);
    // The oldest `count` appended lines went; `note` is the line that now
    // stands after the header for all that went, in place of the earlier one
    // (`hadNote`) or as a new line.
    void linesTrimmed(int count, const QString &note, bool hadNote);

private:
    void setHeader(const QStringList &headerLines);
    void appendLine(const QString &line, bool scrollToEnd);
    bool trimToScrollback();

    QStringList m_header;
    QStringList m_lines; // appended after the header, the oldest first
    qint64 m_trimmed = 0;
};

} // namespace brindle
