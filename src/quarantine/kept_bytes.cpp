#include "quarantine/kept_bytes.h"

#include <QRandomGenerator>

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace brindle {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// XORs bytes that lie at `offset` of the file with the key repeated from the
// file's start: the key turned to that offset once, then whole turns of it,
// a loop the compiler vectorises.
void transform(char *bytes, qsizetype count, QByteArrayView key, qint64 offset)
{
    const qsizetype keySize = key.size();
    const qsizetype turn = qsizetype(offset % keySize);
    const QByteArray mask = key.sliced(turn).toByteArray() + key.first(turn).toByteArray();
    const char *maskBytes = mask.constData();
    qsizetype index = 0;
    for (; index + keySize <= count; index += keySize) {
        char *block = bytes + index;
        for (qsizetype at = 0; at < keySize; ++at)
            block[at] = char(block[at] ^ maskBytes[at]);
    }
    for (qsizetype at = 0; index < count; ++index, ++at)
        bytes[index] = char(bytes[index] ^ maskBytes[at]);
}

bool writeAll(int fd, const char *bytes, qsizetype count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

} // namespace

QByteArray KeptBytes::newKey()
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    QRandomGenerator::system()->generate(key.begin(), key.end());
    return key;
}

bool KeptBytes::copy(int from, int to, QByteArrayView key, Original original, QByteArray *sha256,
                     qint64 *size)
{
    if (key.isEmpty()) {
        errno = EINVAL;
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        errno = ENOMEM;
        return false;
    }
    // One buffer a thread for every copy: a fresh megabyte each time would
    // cost its page faults again for every file of a batch.
    thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t filled = ::read(from, buffer.data(), size_t(buffer.size()));
        if (filled < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (filled == 0)
            break;
        if (original == Original::Source)
            EVP_DigestUpdate(context.get(), buffer.constData(), size_t(filled));
        transform(buffer.data(), filled, key, offset);
        if (original == Original::Target)
            EVP_DigestUpdate(context.get(), buffer.constData(), size_t(filled));
        if (!writeAll(to, buffer.constData(), filled))
            return false;
        offset += filled;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(context.get(), digest, &digestSize);
    *sha256 = QByteArray(reinterpret_cast<const char *>(digest), int(digestSize));
    *size = offset;
    return true;
}

} // namespace brindle
