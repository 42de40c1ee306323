#pragma once

#include "signatures/hash_list_reader.h"
#include "signatures/signature_index.h"
#include "signatures/signature_index_builder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace brindle {

// How one list of the folder was taken in.
struct ListLoad {
    enum class Outcome { Loaded, TooLarge, Unreadable, NotRegularFile, OverBudget };
    QString fileName;
    Outcome outcome = Outcome::Loaded;
    QString error; // why it could not be read
    ListTally tally;
};

// What loading the signatures folder gave: the index (empty, never null,
// when there are no lists), how each list went, and the lines that tell the
// user what was refused or skipped: one line per list that needs one.
struct SignatureLoad {
    std::shared_ptr<const SignatureIndex> index;
    QList<ListLoad> lists;
    QString folderError; // the folder exists but cannot be listed

    QStringList statusLines() const;
};

// The hash lists of a program folder: every ".hsb", ".hdb" and ".sha256"
// file of its "signatures" folder, in name order (hidden files and other
// names are passed over). Links to lists elsewhere are followed; what they
// lead to must be a regular file.
class SignatureFolder {
public:
    // A longer list is refused unread.
    static constexpr qint64 kMaxListBytes = qint64(512) << 20;

    static QString folderName();
    static QString pathIn(const QString &programFolder);

    // Reads every list of `folder` (the signatures folder itself). A folder
    // that does not exist holds no lists and says nothing.
    static SignatureLoad
    load(const QString &folder,
         std::size_t memoryBudget = SignatureIndexBuilder::kDefaultMemoryBudget);

    // A fingerprint of the lists as they stand (names, sizes, times, files),
    // cheap to take: when it is unchanged, loading again would give the same.
    static QByteArray stamp(const QString &folder);
    // Who the file a path leads to is, how long it is, and when it and its
    // rights last changed (zeros where there is nothing), as one line.
    static QByteArray fileStamp(const QByteArray &path);
};

} // namespace brindle
