#pragma once

#include <QStringList>

namespace brindle {

// brindle-defs import-sha256 LIST [--name NAME]: the ".hsb" lines for a
// plain list of SHA-256 digests, the form public malware-sample feeds
// publish (one digest a line, "#" comments). Such a list names no sizes, so
// every line is "HASH:*:NAME", which the scan looks for in every file up to
// its bound for signatures without a size. NAME is the list's own name
// unless given. Gives the exit code: 0 when some digest was read.
int importSha256(const QStringList &arguments);

} // namespace brindle
