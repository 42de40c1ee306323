#pragma once

#include <QByteArray>

namespace brindle::test {

// A file of our writer whose table on page 3 (the first after the catalog)
// has its first column turned into a long integer that stays
// variable-length, and whose first row puts that value far behind the page,
// with a negative length that passes libmdb's own check of the row's end.
// libmdb's conversion of it reads wherever that is (a crash under
// AddressSanitizer). Empty when the file has no data page for that table.
QByteArray withNumberOffThePage(QByteArray bytes);

} // namespace brindle::test
