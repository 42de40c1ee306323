#pragma once

#include <QObject>
#include <QString>

namespace brindle {

// The text of one status box: a header line and the lines appended after it,
// each joined to the text before it by CR LF. A view binds a read-only text
// widget to it through the two signals.
class StatusBox : public QObject {
    Q_OBJECT
public:
    static QString header(); // "++----STATUS BOX----++"

    explicit StatusBox(QObject *parent = nullptr); // starts holding header()

    void reset();                              // text becomes header()
    void append(const QString &line);          // text += CR LF + line; caret stays
    void appendAndScroll(const QString &line); // as Append, then caret to the end
    void clearToFirewallHeader();              // text becomes "" CR LF "+--STATUS BOX --+"
    // Adds text right after the last character, with no line end before it;
    // the firewall's disconnection lines carry their line end at the end.
    void appendText(const QString &text);
    QString text() const; // lines joined by CR LF

Q_SIGNALS:
    void textReset(const QString &text);
    void lineAppended(const QString &line, bool scrollToEnd);
    // appendText: text continues the last line; each CR LF in it starts a new
    // one. With no receiver for it, appendText emits textReset instead.
    void textAppended(const QString &text);

private:
    void setText(const QString &text);
    void appendLine(const QString &line, bool scrollToEnd);

    QString m_text;
};

} // namespace brindle
