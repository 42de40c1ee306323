#pragma once

#include <QString>
#include <QUrl>

namespace brindle {

// The support forum the chat invites users to. The project has no forum of its
// own yet; this reserved example address is the one place to change when it does.
namespace ChatLinks {

inline QString supportForumAddress()
{
    return QStringLiteral("https://forum.example.org/brindle");
}

inline QUrl supportForumUrl()
{
    return QUrl(supportForumAddress());
}

} // namespace ChatLinks

} // namespace brindle
