#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace brindle {

// One file of a signed set: where it goes under the program folder ("/"
// between folders), how long it is and its SHA-256.
struct SetEntry {
    QString path;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes

    bool operator==(const SetEntry &) const = default;
};

// The list of every file of a signed definition set, as the update server
// publishes it in "SetManifest.txt" beside its minisign signature
// "SetManifest.txt.minisig". UTF-8 text, LF line ends:
//
//   brindle-set 1
//   serial 42
//   time 1798970225
//   <sha256, 64 lowercase hex> <size in bytes> <path under the program folder>
//   ...
//
// The signature's trusted comment repeats the serial and the time
// ("timestamp:1798970225<TAB>serial:42<TAB>file:SetManifest.txt"): they must
// agree with the body, so that the installed manifest alone tells which set
// is installed.
class SetManifest {
public:
    static constexpr qsizetype kMaxTextBytes = qsizetype(1) << 20;
    static constexpr int kMaxEntries = 4096;

    static QString fileName();          // "SetManifest.txt"
    static QString signatureFileName(); // "SetManifest.txt.minisig"

    // nullopt and the reason in *error when the text is not a manifest, or
    // names a path that could lead outside the program folder.
    static std::optional<SetManifest> parse(QByteArrayView text, QString *error);
    // The set installed in a program folder; nullopt when none is (or its
    // manifest is unreadable).
    static std::optional<SetManifest> installedIn(const QString &programFolder);
    QByteArray text() const;
    // What a publisher signs as the trusted comment.
    QString trustedComment() const;

    // A relative path of plain names: not empty, no "." or "..", no
    // backslash or control character, and not the manifest itself.
    static bool isSafePath(QStringView path);
    // The SHA-256 of a file, not followed through a symbolic link; nullopt
    // when it cannot be read.
    static std::optional<QByteArray> sha256OfFile(const QString &path);
    static QByteArray sha256Of(QByteArrayView bytes);

    const SetEntry *entry(const QString &path) const;

    qint64 serial = 0;
    qint64 signedAt = 0; // seconds since 1970, UTC
    QList<SetEntry> entries;
};

} // namespace brindle
