#include "signatures/sparse_file.h"

#include <unistd.h>

#include <cerrno>

namespace brindle {

namespace {

// A file of more data runs than this is read rather than measured further:
// counting them must stay cheaper than reading.
constexpr int kMaxDataRuns = 4096;

} // namespace

bool isMostlyHoles(int fd, quint64 size)
{
    if (size < kMostlyHolesFloor)
        return false;
    quint64 data = 0;
    off_t at = 0;
    for (int run = 0; run < kMaxDataRuns; ++run) {
        const off_t start = ::lseek(fd, at, SEEK_DATA);
        if (start < 0)
            return errno == ENXIO && data * 8 < size; // ENXIO: no data after `at`
        const off_t end = ::lseek(fd, start, SEEK_HOLE);
        if (end < start)
            return false;
        data += quint64(end - start);
        if (data * 8 >= size)
            return false;
        if (quint64(end) >= size)
            return true;
        at = end;
    }
    return false;
}

} // namespace brindle
