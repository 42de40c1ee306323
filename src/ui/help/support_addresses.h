#pragma once

#include <QString>
#include <QUrl>

namespace brindle {

// Where users reach the makers: the support forum (the help window's and the
// chat window's "Support Forums") and the e-mail address of the About window.
// Kept here alone, and listed in the README, so that a distributor changes
// them in one place.
class SupportAddresses {
public:
    static QUrl forumPage() { return QUrl(QStringLiteral("https://forum.example.org/brindle")); }
    static QString makerMail() { return QStringLiteral("brindle@example.org"); }
    static QUrl makerMailLink() { return QUrl(QStringLiteral("mailto:") + makerMail()); }
};

} // namespace brindle
