#include "update/minisign_signature.h"

#include <QCoreApplication>

#include <algorithm>

namespace brindle {

namespace {

constexpr QByteArrayView kUntrustedPrefix = "untrusted comment: ";
constexpr QByteArrayView kTrustedPrefix = "trusted comment: ";
constexpr QByteArrayView kLegacyAlgorithm = "Ed";
constexpr QByteArrayView kPrehashedAlgorithm = "ED";
constexpr qsizetype kSignatureLineBytes = 2 + 8 + 64; // algorithm, key id, signature

QString signatureText(const char *text)
{
    return QCoreApplication::translate("brindle::MinisignSignature", text);
}

template <std::size_t N>
void copyInto(std::array<unsigned char, N> &target, const QByteArray &bytes, qsizetype offset)
{
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    std::copy_n(raw, N, target.begin());
}

} // namespace

QString MinisignSignature::fileNameFor(const QString &signedFileName)
{
    return signedFileName + QStringLiteral(".minisig");
}

std::optional<MinisignSignature> MinisignSignature::parse(QByteArrayView text, QString *error)
{
    if (text.isEmpty()) {
        *error = signatureText("it is empty");
        return std::nullopt;
    }
    if (text.size() > kMaxTextBytes) {
        *error =
            signatureText("it is %1 bytes long; a signature file is never longer than %2 bytes")
                .arg(text.size())
                .arg(kMaxTextBytes);
        return std::nullopt;
    }
    const QList<minisign::TextLine> lines = minisign::splitLines(text, 4);
    if (!lines.at(0).text.startsWith(kUntrustedPrefix)) {
        *error = signatureText("its first line does not start with \"untrusted comment: \"");
        return std::nullopt;
    }
    // The first three lines must each be whole: a line cut short is a
    // signature file cut short, whatever the bytes that remain.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("brindle::MinisignSignature", "untrusted comment"),
        QT_TRANSLATE_NOOP("brindle::MinisignSignature", "signature"),
        QT_TRANSLATE_NOOP("brindle::MinisignSignature", "trusted comment"),
        QT_TRANSLATE_NOOP("brindle::MinisignSignature", "comment signature")};
    for (qsizetype i = 0; i < 4; ++i) {
        if (i >= lines.size()) {
            *error = signatureText("it ends before its %1 line").arg(signatureText(names[i]));
            return std::nullopt;
        }
        const minisign::TextLine &line = lines.at(i);
        if (i < 3 && !line.endedByNewline) {
            *error = signatureText("it ends inside its %1 line").arg(signatureText(names[i]));
            return std::nullopt;
        }
        if (i < 3 && line.text.contains('\r')) {
            *error =
                signatureText("its %1 line holds a carriage return").arg(signatureText(names[i]));
            return std::nullopt;
        }
    }
    if (lines.at(0).text.size() > kMaxUntrustedLineBytes) {
        *error = signatureText("its untrusted comment line is longer than %1 bytes")
                     .arg(kMaxUntrustedLineBytes);
        return std::nullopt;
    }
    MinisignSignature signature;
    if (!signature.readSignatureLine(lines.at(1).text, error) ||
        !signature.readTrustedComment(lines.at(2).text, error) ||
        !signature.readCommentSignature(lines.at(3).text, error))
        return std::nullopt;
    return signature;
}

bool MinisignSignature::readSignatureLine(QByteArrayView line, QString *error)
{
    const std::optional<QByteArray> bytes = minisign::decodeBase64(line, kSignatureLineBytes);
    if (!bytes) {
        *error = signatureText(
            "its second line is not the 100 characters of base64 of a minisign signature");
        return false;
    }
    const QByteArrayView algorithm = QByteArrayView(*bytes).first(2);
    if (algorithm == kPrehashedAlgorithm) {
        m_kind = Kind::Prehashed;
    } else if (algorithm == kLegacyAlgorithm) {
        m_kind = Kind::Legacy;
    } else {
        *error = signatureText("its signature algorithm is neither \"ED\" nor \"Ed\"");
        return false;
    }
    copyInto(m_keyId, *bytes, 2);
    copyInto(m_fileSignature, *bytes, 2 + qsizetype(m_keyId.size()));
    return true;
}

bool MinisignSignature::readTrustedComment(QByteArrayView line, QString *error)
{
    if (!line.startsWith(kTrustedPrefix)) {
        *error = signatureText("its third line does not start with \"trusted comment: \"");
        return false;
    }
    if (line.size() > kMaxTrustedLineBytes) {
        *error = signatureText("its trusted comment line is longer than %1 bytes")
                     .arg(kMaxTrustedLineBytes);
        return false;
    }
    const QByteArrayView comment = line.sliced(kTrustedPrefix.size());
    if (!minisign::isPrintableUtf8(comment)) {
        *error = signatureText("its trusted comment holds control characters or is not UTF-8");
        return false;
    }
    m_trustedComment = comment.toByteArray();
    return true;
}

bool MinisignSignature::readCommentSignature(QByteArrayView line, QString *error)
{
    const std::optional<QByteArray> bytes =
        minisign::decodeBase64(line, qsizetype(m_commentSignature.size()));
    if (!bytes) {
        *error = signatureText("its fourth line is not the 88 characters of base64 of a signature");
        return false;
    }
    copyInto(m_commentSignature, *bytes, 0);
    return true;
}

} // namespace brindle
