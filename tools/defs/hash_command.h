#pragma once

#include <QStringList>

namespace brindle {

// brindle-defs hash FILE...: one ".hsb" line (SHA-256:size:name) for each
// file, named by its bare file name, so that a sample a user found can be
// added to a hash list. With `members`, an archive gives one line for each
// member it holds instead (the file's own line when it is no archive), within
// the bounds the scans look inside archives with. Gives the exit code: 0 when
// every file was hashed (and every archive walked through whole).
int hashFiles(const QStringList &paths, bool members = false);

} // namespace brindle
