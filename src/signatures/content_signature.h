#pragma once

#include <QByteArray>
#include <QString>

namespace brindle {

// The hash functions the hash lists use.
enum class HashKind { Sha256, Md5 };

// How the user reads the kind: "SHA-256" or "MD5".
inline QString hashKindName(HashKind kind)
{
    return kind == HashKind::Sha256 ? QStringLiteral("SHA-256") : QStringLiteral("MD5");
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
