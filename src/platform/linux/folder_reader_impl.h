#pragma once

// The template part of FolderReader; included by folder_reader.h only.

#include <dirent.h>

#include <cstring>

namespace brindle {

template <typename OnEntry> bool FolderReader::forEach(int folderFd, OnEntry &&onEntry)
{
    for (;;) {
        const long filled = readChunk(folderFd);
        if (filled <= 0)
            return true;
        for (long offset = 0; offset < filled;) {
            const auto *item = reinterpret_cast<const struct dirent64 *>(m_buffer.get() + offset);
            offset += item->d_reclen;
            const char *name = item->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const QByteArrayView nameView(name, qsizetype(std::strlen(name)));
            if (!onEntry(nameView, kindOf(folderFd, name, item->d_type)))
                return false;
        }
    }
}

} // namespace brindle
