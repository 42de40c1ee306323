// libFuzzer target for the look inside archives: any bytes, as a file whose
// first bytes may tell any archive or compression libarchive reads, walked
// within small bounds. The walk must end, never hold a member past its bound,
// and never count more bytes out than its total bound lets through.

#include "archive/archive_walk.h"

#include <cstdint>
#include <cstdlib>

using namespace brindle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ArchiveKind kind = archive_sniff::kindOfBytes(bytes);
    // Formats the first bytes do not tell are still given a try, so that the
    // fuzzer reaches every reader.
    if (kind == ArchiveKind::None)
        kind = size % 2 ? ArchiveKind::Compressed : ArchiveKind::Container;
    ArchiveBounds bounds;
    bounds.memberBytes = 1 << 20;
    bounds.totalBytes = 4 << 20;
    bounds.members = 200;
    bounds.depth = 4;
    bounds.bombFloorBytes = 1 << 20;
    const std::atomic<bool> stop{false};
    ArchiveWalk walk(stop, bounds);
    const ArchiveWalkEnd end =
        walk.walkBytes(bytes, kind, "fuzz.bin", [&bounds](const ArchiveMember &member) {
            if (quint64(member.content.size()) > bounds.memberBytes || member.path.isEmpty())
                std::abort();
            return true;
        });
    if (end.bytesExpanded > bounds.totalBytes + (64 << 10) || end.members > bounds.members + 1)
        std::abort();
    return 0;
}
