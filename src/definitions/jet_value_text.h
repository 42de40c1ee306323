#pragma once

#include <QString>

#include <optional>

#include <mdbtools.h>

namespace brindle::jet {

// The text of one column's value in the row libmdb has just fetched, read
// from the page by us. libmdb is given no column to bind: its conversions
// trust the offsets it cracked from the row, and a damaged row can point them
// far outside the page. Here every value must lie wholly on the page and be
// as long as its type is wide, else nullopt (the row is damaged). A null
// value gives an empty text.
std::optional<QString> valueText(MdbHandle &mdb, const MdbColumn &column);

} // namespace brindle::jet
