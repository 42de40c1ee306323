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

// The key repeated over a whole buffer and one key more, so that a buffer
// at any offset is XORed with one plain loop the compiler vectorises.
QByteArray keyStream(QByteArrayView key, qsizetype bufferSize)
{
    QByteArray stream;
    stream.reserve(bufferSize + key.size());
    while (stream.size() < bufferSize + key.size())
        stream.append(key.data(), key.size());
    return stream;
}

void transform(char *bytes, qsizetype count, const QByteArray &stream, qsizetype keySize,
               qint64 offset)
{
    const char *mask = stream.constData() + offset % keySize;
    for (qsizetype index = 0; index < count; ++index)
        bytes[index] = char(bytes[index] ^ mask[index]);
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
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    const QByteArray stream = keyStream(key, buffer.size());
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
        transform(buffer.data(), filled, stream, key.size(), offset);
        if (original == Original::Target)
            EVP_DigestUpdate(context.get(), buffer.constData(), size_t(filled));
        if (!writeAll(to, buffer.constData(), filled))
            return false;
        offset += filled;
    }
    if (fsync(to) != 0)
        return false;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(context.get(), digest, &digestSize);
    *sha256 = QByteArray(reinterpret_cast<const char *>(digest), int(digestSize));
    *size = offset;
    return true;
}

} // namespace brindle
