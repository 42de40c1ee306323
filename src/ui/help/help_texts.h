#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace brindle {

// One entry of the help section: the question as listed and the answer it shows.
struct HelpTopic {
    QString question;
    QString answer;
};

// The fixed texts of the help and information windows.
class HelpTexts {
public:
    // The help section's questions, from top to bottom.
    static QList<HelpTopic> topics();
    static QString licenceAgreement();
    static QString termsOfService();
    // The program folder's user documentation, for the desktop's text editor.
    static QUrl documentation(const QString &programFolder);
};

} // namespace brindle
