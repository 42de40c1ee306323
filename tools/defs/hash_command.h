#pragma once

#include <QStringList>

namespace brindle {

// brindle-defs hash FILE...: one ".hsb" line (SHA-256:size:name) for each
// file, named by its bare file name, so that a sample a user found can be
// added to a hash list. Gives the exit code: 0 when every file was hashed.
int hashFiles(const QStringList &paths);

} // namespace brindle
