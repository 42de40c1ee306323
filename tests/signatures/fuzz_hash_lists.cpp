// libFuzzer target: the three hash list formats and the index built from
// them. Beyond not crashing, every signature the reader hands on must be
// found again by the index for its size (or, listed for any size, for a file
// of a size within the bound), with a name no longer than a stored name.
#include "signatures/hash_list_reader.h"
#include "signatures/signature_index_builder.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace brindle;

FileDigests digestsOf(const HashListLine &line)
{
    FileDigests digests;
    switch (line.hashKind) {
    case HashKind::Sha256:
        std::memcpy(digests.sha256.data(), line.digest.data(), 32);
        digests.hasSha256 = true;
        break;
    case HashKind::Md5:
        std::memcpy(digests.md5.data(), line.digest.data(), 16);
        digests.hasMd5 = true;
        break;
    case HashKind::Sha1:
        std::memcpy(digests.sha1.data(), line.digest.data(), 20);
        digests.hasSha1 = true;
        break;
    }
    return digests;
}

// An .hdb list holds MD5 hashes; an .hsb list SHA-256 or SHA-1 ones, and a
// sha256sum list SHA-256 ones.
bool kindFitsFormat(HashKind kind, HashListFormat format)
{
    switch (format) {
    case HashListFormat::Hdb:
        return kind == HashKind::Md5;
    case HashListFormat::Hsb:
        return kind != HashKind::Md5;
    case HashListFormat::Sha256Sum:
        return kind == HashKind::Sha256;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (HashListFormat format :
         {HashListFormat::Hsb, HashListFormat::Hdb, HashListFormat::Sha256Sum}) {
        SignatureIndexBuilder builder;
        builder.beginList(QStringLiteral("fuzz.list"));
        QList<HashListLine> taken;
        HashListReader reader(format, [&](const HashListLine &line) {
            if (line.nameLength == 0 || line.nameLength > HashListLine::kMaxNameBytes ||
                !kindFitsFormat(line.hashKind, format) || (line.size && *line.size == 0))
                __builtin_trap();
            taken.append(line);
            return builder.add(line);
        });
        // Two pieces, so that lines also straddle a boundary.
        const qsizetype half = bytes.size() / 2;
        reader.feed(bytes.first(half));
        reader.feed(bytes.sliced(half));
        reader.finish();
        if (reader.tally().signatures != taken.size())
            __builtin_trap();
        const auto index = builder.finish();
        for (const HashListLine &line : std::as_const(taken)) {
            const quint64 fileSize = line.size.value_or(1);
            if (!index->needsFor(fileSize).any())
                __builtin_trap();
            const auto match = index->match(fileSize, digestsOf(line));
            if (!match || match->listFile != QLatin1String("fuzz.list"))
                __builtin_trap();
        }
    }
    return 0;
}
