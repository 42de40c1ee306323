/*
 * Publishes a folder as a signed set: it decodes the secret key, takes over the serial of a
 * manifest already there, hashes each listed file into a new manifest, then writes that manifest
 * and its detached signature. The key is read first, so a bad one ends the command before the
 * folder is looked at. Nothing is written until the two output files are opened, so an earlier
 * failure leaves the folder as it was. A failed key read, manifest parse or hash comes back as an
 * empty optional, which publishSet turns into a message and exit code 1.
 */
#include "publish_command.h"

#include "update/minisign_encoding.h"
#include "update/set_manifest.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace brindle {

namespace {

// A minisign secret key as `minisign -G -W` writes it, decoded.
struct SecretKey {
    QByteArray keyId;     // 8 bytes
    QByteArray secretKey; // 64 bytes, Ed25519
};

// Gives the exit code as well as printing, so that a caller can report and leave in one return
// statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "brindle-defs: %s\n", message.toLocal8Bit().constData());
    return 1;
}

std::optional<SecretKey> readSecretKey(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The key is on the second line, below a comment line; value(1) gives an empty array instead
    // of failing when the file has no such line.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    // "Ed", the KDF, "B2", salt 32, opslimit 8, memlimit 8, key id 8, key 64, checksum 32
    const std::optional<QByteArray> bytes =
        minisign::decodeBase64(lines.value(1).trimmed(), 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32);
    if (!bytes || !bytes->startsWith("Ed") || bytes->mid(4, 2) != "B2") {
        *error = QStringLiteral("%1 is not a minisign secret key").arg(path);
        return std::nullopt;
    }
    // Two zero bytes as the KDF mean that the rest is stored in the clear. With a password the key
    // id, key and checksum are encrypted, and the slices below would be noise.
    if (bytes->mid(2, 2) != QByteArray(2, '\0')) {
        *error = QStringLiteral("%1 is protected by a password; make the publishing key with "
                                "`minisign -G -W` and keep it offline")
                     .arg(path);
        return std::nullopt;
    }
    // The offsets add up the field sizes above: 2 + 2 + 2 + 32 + 8 + 8 = 54 for the key id, 62 for
    // the key, and 62 + 64 = 126 for the checksum.
    SecretKey key{bytes->mid(54, 8), bytes->mid(62, 64)};
    // The checksum covers the algorithm, the key id and the key; minisign
    // 0.11 leaves it zero in a key made without a password.
    QByteArray checksum(32, Qt::Uninitialized);
    const QByteArray covered = bytes->first(2) + key.keyId + key.secretKey;
    crypto_generichash(reinterpret_cast<unsigned char *>(checksum.data()), 32,
                       reinterpret_cast<const unsigned char *>(covered.constData()),
                       std::size_t(covered.size()), nullptr, 0);
    if (checksum != bytes->mid(126, 32) && bytes->mid(126, 32) != QByteArray(32, '\0')) {
        *error = QStringLiteral("%1 is damaged (its checksum is wrong)").arg(path);
        return std::nullopt;
    }
    return key;
}

QByteArray ed25519Sign(const SecretKey &key, const QByteArray &message)
{
    // libsodium gets bare pointers and checks no lengths: it writes 64 bytes here and reads 64
    // from the secret key, so both arrays must have that size.
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         std::size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(key.secretKey.constData()));
    return signature;
}

// minisign's default ("ED") kind: the file's BLAKE2b-512 is signed, then the
// signature with the trusted comment.
QByteArray minisignText(const SecretKey &key, const QByteArray &content, const QString &comment)
{
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(hash.data()), std::size_t(hash.size()),
                       reinterpret_cast<const unsigned char *>(content.constData()),
                       std::size_t(content.size()), nullptr, 0);
    const QByteArray fileSignature = ed25519Sign(key, hash);
    const QByteArray trusted = comment.toUtf8();
    // Signs the 64 raw signature bytes followed by the comment, not their Base64 text. This ties
    // the comment to this one signature, so neither can be exchanged alone.
    const QByteArray globalSignature = ed25519Sign(key, fileSignature + trusted);
    // 2 + 8 + 64 = 74 bytes, which become 100 Base64 characters.
    const QByteArray signatureLine = QByteArray("ED") + key.keyId + fileSignature;
    return "untrusted comment: signature from brindle-defs publish\n" + signatureLine.toBase64() +
           "\ntrusted comment: " + trusted + '\n' + globalSignature.toBase64() + '\n';
}

// Gives paths relative to the folder, the fixed names first and then the sorted rest, such as
// "signatures/a/b.txt". Directory iteration has no set order; without the sort the same files
// could give a different manifest text on each run. Absent files are left out without an error.
QStringList setFiles(const QString &folder)
{
    QStringList paths;
    for (const QString &name : {QStringLiteral("DatabaseMain12.mdb"), QStringLiteral("RegBase.mdb"),
                                QStringLiteral("badname.mdb"), QStringLiteral("ServerIP.txt")})
        if (QFileInfo(folder + u'/' + name).isFile())
            paths.append(name);
    QDirIterator lists(folder + QStringLiteral("/signatures"), QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList listed;
    while (lists.hasNext())
        listed.append(QDir(folder).relativeFilePath(QFileInfo(lists.next()).absoluteFilePath()));
    listed.sort();
    return paths + listed;
}

} // namespace

int publishSet(const QStringList &arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("--secret-key"))
        return fail(QStringLiteral("usage: brindle-defs publish FOLDER --secret-key FILE"));
    const QString folder = arguments.at(0);
    QString error;
    const std::optional<SecretKey> key = readSecretKey(arguments.at(2), &error);
    if (!key)
        return fail(error);
    SetManifest manifest;
    QFile previous(folder + u'/' + SetManifest::fileName());
    if (previous.open(QIODevice::ReadOnly)) {
        // Reading one byte past the limit keeps a file that is too long distinguishable from one
        // that just fits.
        const auto old = SetManifest::parse(previous.read(SetManifest::kMaxTextBytes + 1), &error);
        // An old manifest that does not parse stops the command, as its serial is unknown and
        // counting afresh would give a lower number than was already published.
        if (!old)
            return fail(previous.fileName() + QStringLiteral(": ") + error);
        manifest.serial = old->serial;
    }
    manifest.serial += 1;
    manifest.signedAt = QDateTime::currentSecsSinceEpoch();
    for (const QString &path : setFiles(folder)) {
        if (!SetManifest::isSafePath(path))
            return fail(QStringLiteral("%1 cannot be part of a set").arg(path));
        const std::optional<QByteArray> digest = SetManifest::sha256OfFile(folder + u'/' + path);
        if (!digest)
            return fail(QStringLiteral("cannot read %1").arg(path));
        manifest.entries.append({path, QFileInfo(folder + u'/' + path).size(), *digest});
    }
    // The text is built once, and the same bytes are written and signed; building it separately
    // for each could break the signature.
    const QByteArray text = manifest.text();
    QFile out(folder + u'/' + SetManifest::fileName());
    QFile signature(folder + u'/' + SetManifest::signatureFileName());
    // The chain stops at its first failure, so the signature file is opened and truncated only
    // after the whole manifest text was accepted.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
        !signature.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        signature.write(minisignText(*key, text, manifest.trustedComment())) < 0)
        return fail(QStringLiteral("cannot write the manifest in %1").arg(folder));
    minisign::KeyId keyId{};
    // std::copy checks no bounds: the destination must hold the 8 bytes of the key id.
    std::copy(key->keyId.cbegin(), key->keyId.cend(), keyId.begin());
    std::printf(
        "set %lld: %lld files, signed with key %s\n", static_cast<long long>(manifest.serial),
        static_cast<long long>(manifest.entries.size()), qPrintable(minisign::keyIdText(keyId)));
    return 0;
}

} // namespace brindle
