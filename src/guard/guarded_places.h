#pragma once

#include "platform/mount_table.h"

#include <QByteArrayList>

namespace brindle {

// Which mounts the service guards: those of the user's home, the temporary
// folders (/tmp, /var/tmp, /dev/shm) and the removable disks under
// /run/media, plus the user's own locations, each mount once (two folders
// on one mount are one mark). A folder that does not exist is passed over.
namespace guarded_places {

QByteArrayList defaultFolders(const QByteArray &home, const QByteArrayList &removableDisks);
// The removable disks mounted for the user now (/run/media/USER/*).
QByteArrayList removableDisksOf(const QByteArray &userName);
// The mount point of each folder's mount, in the folders' order, each once.
QByteArrayList mountsOf(const QByteArrayList &folders, const MountTable &table);

} // namespace guarded_places

} // namespace brindle
