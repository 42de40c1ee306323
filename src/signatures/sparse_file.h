#pragma once

#include <QtGlobal>

namespace brindle {

// Whether an open regular file of `size` bytes is mostly holes: at least
// kMostlyHolesFloor bytes long, and its data (what SEEK_DATA and SEEK_HOLE
// tell apart from holes) covers less than an eighth of it. A hole reads as
// zeros at no cost to the disk but costs its full length to hash, so such a
// file is cheap for anyone to make and dear to check. A file system that
// cannot tell holes, or a file of more data runs than are worth counting,
// is taken as not mostly holes. The file's offset is left anywhere.
bool isMostlyHoles(int fd, quint64 size);

inline constexpr quint64 kMostlyHolesFloor = quint64(1) << 20;

} // namespace brindle
