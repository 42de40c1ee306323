// libFuzzer target for the minisign readers: any bytes given as a public key
// or as a signature file are read or refused with a reason, never crash, and
// whatever is read keeps the bounds the format sets. A signature that reads
// is then checked against the key and content its starting inputs were made
// with (by the real minisign), so the verifier's paths are reached too.

#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"
#include "update/signature_verifier.h"

#include <cstdint>
#include <cstdlib>

using namespace brindle;

namespace {

// `minisign -G` made this key for the starting inputs, which sign kContent.
constexpr QByteArrayView kKeyLine = "RWT72OAXl4m5v18k7CqENbgZ9Z51a01vYquhIk3LX/3Ggmw5PDchvklK";
constexpr QByteArrayView kContent = "Brindle fuzz target content\n";

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    static const MinisignPublicKey trusted = *MinisignPublicKey::parse(kKeyLine, nullptr);

    QString error;
    const std::optional<MinisignPublicKey> key = MinisignPublicKey::parse(input, &error);
    check(key.has_value() == error.isEmpty());
    if (key)
        check(key->keyIdText().size() == 16 && size <= MinisignPublicKey::kMaxTextBytes);

    error.clear();
    const std::optional<MinisignSignature> signature = MinisignSignature::parse(input, &error);
    check(signature.has_value() == error.isEmpty());
    if (!signature)
        return 0;
    check(size <= MinisignSignature::kMaxTextBytes);
    check(signature->trustedComment().size() <= MinisignSignature::kMaxTrustedLineBytes);
    check(!signature->trustedComment().contains('\n') &&
          !signature->trustedComment().contains('\r'));

    const SignatureCheck verdict = SignatureVerifier(trusted).verify(kContent, input);
    check(verdict.verified() == verdict.reason.isEmpty());
    if (verdict.verified())
        check(verdict.trustedComment == signature->trustedCommentText());
    return 0;
}
