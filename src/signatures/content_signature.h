#pragma once

#include "signatures/file_digests.h"

#include <QByteArray>
#include <QString>

namespace brindle {

// How the user reads the kind: "SHA-256", "MD5" or "SHA-1".
inline QString hashKindName(HashKind kind)
{
    switch (kind) {
    case HashKind::Sha256:
        return QStringLiteral("SHA-256");
    case HashKind::Md5:
        return QStringLiteral("MD5");
    case HashKind::Sha1:
        return QStringLiteral("SHA-1");
    }
    return {};
}

// The signature a file's content matched: what the hash list calls it, which
// list of the signatures folder holds it, its hash, and the size of the file
// that matched (known even where the list gave none).
struct ContentSignature {
    QString name;
    QString listFile; // the list's file name, without its folder
    HashKind kind = HashKind::Sha256;
    QByteArray digest; // the hash's raw bytes
    quint64 size = 0;

    QString digestHex() const { return QString::fromLatin1(digest.toHex()); }
    friend bool operator==(const ContentSignature &, const ContentSignature &) = default;
};

} // namespace brindle
